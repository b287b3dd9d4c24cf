#include <stdexcept>

#include "support/unprivileged.hpp"

namespace test_support {

// Windows has no superuser that permissions fail to bind in this way.
bool running_as_root() { return false; }

ChildRun run_current_test_unprivileged() {
    throw std::logic_error("running a test as another user is done on POSIX systems only");
}

}  // namespace test_support
