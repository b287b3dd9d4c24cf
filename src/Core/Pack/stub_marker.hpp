#pragma once
// The mark that tells a packed executable from the plain program it was made of.
//
// The program carries a short marker in its data. The packer copies the program, sets the
// marker's state byte in the copy and appends the payload; at start the program reads its own
// marker. A packed program therefore knows that it must carry a payload, and one whose payload
// was cut off is told apart from the plain program of a development build, which runs from its
// source-tree layout instead.
#include <cstddef>
#include <span>
#include <vector>

namespace core::pack {

/// Whether this running program is a packed executable.
bool this_program_is_packed();

/// The place of the marker's state byte in a program's bytes. Throws std::runtime_error when
/// the bytes hold no marker (not a program made for packing) or more than one.
std::size_t find_stub_marker(std::span<const std::byte> program);

/// Whether the state byte at `at` (from find_stub_marker) says packed.
bool marked_packed(std::span<const std::byte> program, std::size_t at);

/// Sets the state byte at `at` to packed.
void mark_packed(std::span<std::byte> program, std::size_t at);

namespace detail {
/// The marker's bytes as a program made for packing carries them (state: not packed); for tests
/// that make programs of their own.
std::vector<std::byte> unpacked_marker();
}  // namespace detail

}  // namespace core::pack
