#pragma once

#include <cstdint>

#include "im/engine/CDataBuffer.h"

namespace Vexaro {

struct UserRecord {
    CDataBuffer userId;
    int32_t conversationType = 0;  // the category asked for
    CDataBuffer name;
    CDataBuffer portraitUrl;
    int32_t notificationStatus = 0;  // block_push
    CDataBuffer settings;            // user_settings
};

}  // namespace Vexaro
