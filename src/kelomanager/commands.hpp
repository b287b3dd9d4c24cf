#pragma once
// The manager's commands, each registered with the group by its own function.
#include "Core/CmdLine/group.hpp"

namespace kelomanager {

/// Advanced: writes "Doing nothing".
void register_nop(core::cmdline::GroupBase& group);
/// Advanced: raises an ordinary error "Test Exception".
void register_force_error(core::cmdline::GroupBase& group);
/// Advanced: raises a UserError "Test UserError".
void register_force_user_error(core::cmdline::GroupBase& group);
/// Advanced: announces, then raises StopAndExplore with `test_value` (123) and `test_func`.
void register_raise_stop_and_explore(core::cmdline::GroupBase& group);
/// Basic: extract DEST_DIR (a DIR path: it may be missing but must not be a file).
void register_extract(core::cmdline::GroupBase& group);

}  // namespace kelomanager
