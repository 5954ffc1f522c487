/*
 * Maps a JSON record to KQPersonalInfo through the shared generic record mapper.
 */
#include "Classes/Resume/KQPersonalInfo.h"

#include "platform/base/RecordMapper.h"

KQPersonalInfo KQPersonalInfo::fromJson(const nlohmann::json& record) {
    return base::recordFromJson<KQPersonalInfo>(record);
}
