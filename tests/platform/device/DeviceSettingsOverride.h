#pragma once

#include "tests/support/SettingsOverride.h"

namespace devicetest {

using SettingsOverride = kqx::testing::SettingsFileOverride;

}  // namespace devicetest
