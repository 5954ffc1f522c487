#pragma once

#include <string>

namespace Vexaro {

// A group as the client library hands it to the engine; the engine copies it whole.
// Texts of any length travel unchanged: nothing is cut to a fixed slot.
struct GroupRecord {
    std::string groupId;
    std::string groupName;
};

}  // namespace Vexaro
