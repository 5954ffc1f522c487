#pragma once

#include <cstdint>

#include "im/engine/CDataBuffer.h"

namespace Vexaro {

// One public-service account.
struct AccountRecord {
    CDataBuffer accountId;
    CDataBuffer name;
    int32_t conversationType = 0;  // 7 or 8
    CDataBuffer portraitUrl;
    CDataBuffer settings;  // the entry's settings text
};

}  // namespace Vexaro
