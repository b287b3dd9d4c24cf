#pragma once
// Typing without the typed characters being shown, for passwords.
#include <memory>

namespace vq::detail {

/// Turns the echo of standard input off for its lifetime when standard input is a terminal
/// (a console on Windows), and restores it on every path.
class HiddenInput {
public:
    HiddenInput();
    ~HiddenInput();
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
    /// Whether the echo was turned off (false when standard input is not a terminal).
    bool active() const { return saved_ != nullptr; }

private:
    struct Saved;  // the terminal's or console's previous mode
    std::unique_ptr<Saved> saved_;
};

}  // namespace vq::detail
