#pragma once

#include <string>

#include "platform/ui/IndexPath.h"

namespace kqx::testing {

// An index path as the tests' logs and cell texts write it: "section-row".
inline std::string str(const ui::IndexPath& p) {
    return std::to_string(p.section) + "-" + std::to_string(p.row);
}

}  // namespace kqx::testing
