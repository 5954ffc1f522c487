#pragma once

#include <optional>
#include <string>

// Whom the personal details page and its toolbar follow, report and chat with, and where the
// user was met. Filled by the screen that opens the page; never mapped from an answer. An absent
// field sends no header.
struct AttentionAndReportModel {
    std::optional<std::string> userId;
    // Filled by the details page from the user's own answer before the toolbar uses it.
    std::optional<std::string> userName;
    // Where a report comes from, as the report action's code: "1" a group, "2" a chat room.
    std::optional<std::string> reportFrom;
    // The group or chat room in which the user was met.
    std::optional<std::string> groupOrRoomId;
    // Free text sent with a report (the conversation screens send it empty).
    std::optional<std::string> reportInfo;
};
