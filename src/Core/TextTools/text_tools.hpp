#pragma once
// All text helpers in one include.
#include "Core/TextTools/indent.hpp"
#include "Core/TextTools/join.hpp"
#include "Core/TextTools/list2cmdline.hpp"
#include "Core/TextTools/rich_format.hpp"
#include "Core/TextTools/str_format.hpp"
#include "Core/TextTools/strip.hpp"
