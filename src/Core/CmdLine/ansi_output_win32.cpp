#include "Core/CmdLine/ansi_output.hpp"
#include "Core/Win/console_mode.hpp"

namespace core::cmdline {

// The Windows console interprets ANSI sequences once virtual-terminal processing is on (the
// console layer restores the mode at exit); output that is not a console keeps them, as no
// C-level stream filter is available there.
struct AnsiOutputGuard::Impl {};

AnsiOutputGuard::AnsiOutputGuard() : impl_(std::make_unique<Impl>()) { core::win::init(); }

AnsiOutputGuard::~AnsiOutputGuard() = default;

std::unique_ptr<AnsiOutputGuard> enable_ansi_handling() { return std::make_unique<AnsiOutputGuard>(); }

}  // namespace core::cmdline
