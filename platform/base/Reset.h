#pragma once

#include <functional>

namespace base {

// Process-wide objects register here how to return to their first state; test fixtures
// call resetForTests() so that every test starts fresh.
void registerReset(std::function<void()> reset);
void resetForTests();

}  // namespace base
