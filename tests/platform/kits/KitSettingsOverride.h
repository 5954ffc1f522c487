#pragma once

#include "tests/support/SettingsOverride.h"

namespace kitstest {

using SettingsOverride = kqx::testing::SettingsFileOverride;

}  // namespace kitstest
