#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the library keeps of the navigation document: the servers it names and the location
// sharing settings. Location values are read only when sharing is on.
struct VXNaviDataInfo {
    std::string server;
    std::string uploadServer;
    std::string voipServer;
    bool isOpenLocation = false;  // "configure" of the location settings is above 0
    std::vector<int64_t> locationSupportConversationTypes;
    int64_t locationMaxParticipant = 0;
    int64_t locationRefreshInterval = 0;  // seconds
    int64_t locationDistanceFilter = 0;

    // A record from the document text: a root "navi" whose "server", "uploadServer",
    // "voipServer" and "location" elements carry text, the last a JSON object. Never null:
    // text that is not XML, or has no "navi", gives the empty record.
    static std::shared_ptr<VXNaviDataInfo> decodeWithXmlString(const std::string& xml);
};
