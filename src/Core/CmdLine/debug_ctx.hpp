#pragma once
// The process-wide mode flags that the common options set while the command line is parsed.

namespace core::cmdline {

/// Four flags, all false at start. Written only by the thread that parses the command line,
/// before any other thread starts; read from any thread afterwards.
class DebugCtx {
public:
    bool debug() const { return debug_; }
    bool verbose() const { return verbose_; }
    bool quiet() const { return quiet_; }
    bool debug_logging_config() const { return debug_logging_config_; }

    bool get_debug() const { return debug_; }
    bool get_verbose() const { return verbose_; }
    bool get_quiet() const { return quiet_; }
    bool get_debug_logging_config() const { return debug_logging_config_; }

    void set_debug(bool value) { debug_ = value; }
    void set_verbose(bool value) { verbose_ = value; }
    void set_quiet(bool value) { quiet_ = value; }
    void set_debug_logging_config(bool value) { debug_logging_config_ = value; }

private:
    bool debug_ = false;
    bool verbose_ = false;
    bool quiet_ = false;
    bool debug_logging_config_ = false;
};

/// The one DebugCtx of the process.
DebugCtx& debug_ctx();

/// Puts every flag back to false (tests only; a program never resets its flags).
void reset_debug_ctx_for_tests();

}  // namespace core::cmdline
