#pragma once
// The whole console layer in one include: control sequences, erase modes, terminal tests and
// size, console modes.
#include "Core/Win/console_api.hpp"
#include "Core/Win/console_mode.hpp"
#include "Core/Win/control_sequences.hpp"
#include "Core/Win/terminal.hpp"
