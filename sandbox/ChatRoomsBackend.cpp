// The demo backend's chat rooms, grouped by industry class.
//   chatrooms.json  {"classes": [{"Name", "ClassPath" (a web file), "Popular" (a number,
//                   optional)}], "rooms": [{"RoomId", "RoomName", "Category" (a class's Name),
//                   "Info", "Owner" (a user id), "Members": [user ids, the owner first]}]}
// A room's picture is its class's. The caller's `Purview` in a room is "100" when it owns it,
// else "0". A created room goes after the file's, its creator its owner and only member. Only a
// room's owner dismisses it; a dismissed room is gone from every list.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {

namespace {

constexpr const char* kRoomsFile = "chatrooms.json";
constexpr const char* kRoomOwnerPurview = "100";
constexpr const char* kRoomMemberPurview = "0";
// `pageIndex` (from 1) of `pageSize` rows (10 when absent; the app asks 10000 for a whole list),
// with the total as `count`.
constexpr PagePolicy kRoomsPaging{
    .lowerCamelPagingKeys = true, .pageSize = 10, .largestPage = 10000, .countKey = "count"};

nlohmann::json roomsPage(const Context& context, const std::vector<nlohmann::json>& rows) {
    const AskedPage asked(context.request, kRoomsPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    auto answer = envelope("1", "", asked.page->cut(rows));
    asked.page->answerCount(answer, rows.size());
    return answer;
}

const nlohmann::json* classOf(const Context& context, const std::string& name) {
    if (const auto* classes = fileArray(context, kRoomsFile, "classes"))
        for (const auto& entry : *classes)
            if (entry.is_object() && fields::textOrNumber(entry, "Name") == name) return &entry;
    return nullptr;
}

// The rooms still standing, in file order.
std::vector<const nlohmann::json*> standingRooms(const Context& context) {
    std::vector<const nlohmann::json*> found;
    if (const auto* rooms = fileArray(context, kRoomsFile, "rooms"))
        for (const auto& room : *rooms)
            if (room.is_object() &&
                !context.data.dismissedRooms.contains(fields::textOrNumber(room, "RoomId")))
                found.push_back(&room);
    for (const auto& room : context.data.createdRooms)
        if (!context.data.dismissedRooms.contains(fields::textOrNumber(room, "RoomId")))
            found.push_back(&room);
    return found;
}

const nlohmann::json* standingRoom(const Context& context, const std::string& roomId) {
    for (const auto* room : standingRooms(context))
        if (!roomId.empty() && fields::textOrNumber(*room, "RoomId") == roomId) return room;
    return nullptr;
}

std::string classPicture(const Context& context, const std::string& name) {
    const auto* entry = classOf(context, name);
    const std::string path = entry ? fields::textOrNumber(*entry, "ClassPath") : std::string();
    return path.empty() ? std::string() : webAddress(context.request, path);
}

// VexaroContacts/GetIndustryClass: every class with its picture's address; `Popular` as the
// file has it (absent when the file has none).
nlohmann::json industryClasses(const Context& context) {
    std::vector<nlohmann::json> rows;
    if (const auto* classes = fileArray(context, kRoomsFile, "classes")) {
        for (const auto& entry : *classes) {
            if (!entry.is_object()) continue;
            nlohmann::json row = entry;
            row["ClassPath"] = classPicture(context, fields::textOrNumber(entry, "Name"));
            rows.push_back(std::move(row));
        }
    }
    return roomsPage(context, rows);
}

// VexaroContacts/GetMyChatRoom: the rooms of `category`, paged, with the caller's purview.
nlohmann::json chatRoomsOfClass(const Context& context) {
    const std::string category = context.request.valueOr("category");
    const std::string self = context.account->userId();
    std::vector<nlohmann::json> rows;
    for (const auto* room : standingRooms(context)) {
        if (fields::textOrNumber(*room, "Category") != category) continue;
        rows.push_back({{"RoomId", fields::textOrNumber(*room, "RoomId")},
                        {"RoomName", fields::textOrNumber(*room, "RoomName")},
                        {"RoomHeadPath", classPicture(context, category)},
                        {"Info", fields::textOrNumber(*room, "Info")},
                        {"Purview", fields::textOrNumber(*room, "Owner") == self ? kRoomOwnerPurview
                                                                                 : kRoomMemberPurview}});
    }
    return roomsPage(context, rows);
}

// VexaroContacts/GetMyChatRoomItems: `roomId`'s members in file order, names and portraits as
// the contacts world gives them.
nlohmann::json chatRoomMembers(const Context& context) {
    const auto* room = standingRoom(context, context.request.valueOr("roomId"));
    if (!room) return envelope("0", "该聊天室不存在");
    std::vector<nlohmann::json> rows;
    if (auto members = room->find("Members"); members != room->end() && members->is_array()) {
        for (const auto& member : *members) {
            if (!member.is_string()) continue;
            const std::string id = member.get<std::string>();
            const auto* profile = contactsProfile(context.data, id);
            rows.push_back({{"UserId", id},
                            {"Name", profile ? fields::textOrNumber(*profile, "UserName") : id},
                            {"strHeadPath", portraitAddress(context, id)}});
        }
    }
    return roomsPage(context, rows);
}

// VexaroContacts/DestroyVexaroRoom: only the room's owner dismisses it.
nlohmann::json destroyChatRoom(const Context& context) {
    const auto* room = standingRoom(context, context.request.valueOr("roomId"));
    if (!room) return envelope("0", "该聊天室不存在");
    if (fields::textOrNumber(*room, "Owner") != context.account->userId())
        return envelope("0", "只有聊天室的创建者才能解散聊天室");
    context.data.dismissedRooms.insert(fields::textOrNumber(*room, "RoomId"));
    return envelope("1", "解散成功");
}

// VexaroContacts/CreateVexaroRoom: `roomName` (not empty), `category` (a class's Name), `info`.
nlohmann::json createChatRoom(const Context& context) {
    const std::string name = context.request.valueOr("roomName");
    const std::string category = context.request.valueOr("category");
    if (name.empty()) return envelope("0", "聊天室名称不能为空");
    if (!classOf(context, category)) return envelope("0", "聊天室类别不存在");
    const std::string owner = context.account->userId();
    auto& created = context.data.createdRooms;
    created.push_back({{"RoomId", "chatroom-new-" + std::to_string(created.size() + 1)},
                       {"RoomName", name},
                       {"Category", category},
                       {"Info", context.request.valueOr("info")},
                       {"Owner", owner},
                       {"Members", nlohmann::json::array({owner})}});
    return envelope("1", "创建成功");
}

constexpr Endpoint kChatRoomsEndpoints[] = {
    {"VexaroContacts", "CreateVexaroRoom", Access::SignedIn, &createChatRoom},
    {"VexaroContacts", "GetIndustryClass", Access::SignedIn, &industryClasses},
    {"VexaroContacts", "GetMyChatRoom", Access::SignedIn, &chatRoomsOfClass},
    {"VexaroContacts", "GetMyChatRoomItems", Access::SignedIn, &chatRoomMembers},
    {"VexaroContacts", "DestroyVexaroRoom", Access::SignedIn, &destroyChatRoom},
};

}  // namespace

EndpointTable chatRoomsEndpoints() {
    return kChatRoomsEndpoints;
}

}  // namespace sandbox
