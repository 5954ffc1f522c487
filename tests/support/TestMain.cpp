// The main of every test executable: each test gets a fresh sandbox folder, the manual
// clock and singletons in their first state.
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new kqx::testing::GlobalEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new kqx::testing::PerTestReset);
    return RUN_ALL_TESTS();
}
