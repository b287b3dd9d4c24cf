#pragma once
// A command line as the user would type it at a Windows command prompt.
#include <span>
#include <string>

#include "Platform/Value/value.hpp"

namespace core::texttools {

/// Joins the items' text forms (each line feed written as the two characters "\n") by the
/// quoting rules of the Microsoft C run-time: items separated by one space; an item holding a
/// space or tab, or an empty one, is put in double quotes; a double quote becomes \" with the
/// backslashes directly before it doubled; backslashes ending a quoted item are doubled; other
/// backslashes stay as they are.
std::string list2cmdline(const platform::List& items);
std::string list2cmdline(std::span<const std::string> items);

}  // namespace core::texttools
