/*
 * The library's named styles: default is bold, command lines green, and scm_style returns whatever
 * cmdline_style does.
 */
#include "velkor/detail/vq/styles.hpp"

namespace vq {

Style default_style() { return core::cmdline::bold; }
Style cmdline_style() { return core::cmdline::green; }
Style scm_style() { return cmdline_style(); }

}  // namespace vq
