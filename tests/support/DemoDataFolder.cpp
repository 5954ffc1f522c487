#include "tests/support/TestEnvironment.h"

// Only this file is compiled with the checkout's path, so that every other object of the tests
// is the same in any checkout and the compiler cache serves them all.
namespace kqx::testing {

std::string demoDataFolder() {
    return KQX_DEMO_DATA_DIR;
}

}  // namespace kqx::testing
