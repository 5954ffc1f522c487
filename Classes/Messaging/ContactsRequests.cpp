/*
 * Builds the parts that calls to the contacts service have in common: headers for the stored
 * account, a policy for lists fetched in one piece, the reading of the rows, and the report call.
 * A screen typically passes wholeList's policy to KQPagedList and gives the answer to rowsOf once
 * it was accepted.
 */
#include "Classes/Messaging/ContactsRequests.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/ViewController.h"

namespace ContactsRequests {

// The account is read anew on each call, so callers should not keep the headers across a change of
// account.
KQRequestHeaders accountHeaders() {
    const auto account = KQAccountTool::account();
    return KQBackendRequest::accountHeaders(account.get());
}

KQPagePolicy wholeList(std::string action, int pageSize) {
    return KQPagePolicy{
        .service = KQService::Contacts,
        .controller = kController,
        .action = std::move(action),
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = pageSize,
        .loadsMore = false,
        .lowerCamelPagingKeys = true,
    };
}

// The pointers lead into envelope and hold only while it lives unchanged; callers copy what they
// keep. Entries that are not objects are skipped, so a list of two objects and a number gives two
// rows.
std::vector<const nlohmann::json*> rowsOf(const nlohmann::json& envelope) {
    std::vector<const nlohmann::json*> rows;
    auto list = envelope.find("userInfo");
    if (list == envelope.end() || !list->is_array()) return rows;
    rows.reserve(list->size());
    for (const auto& row : *list)
        if (row.is_object()) rows.push_back(&row);
    return rows;
}

void reportGroupOrRoom(ui::ViewController& screen, const std::string& reportFrom,
                       const std::string& groupOrRoomId, const std::string& reportInfo) {
    auto headers = accountHeaders();
    headers.emplace_back("beReportedUserId", "-1");
    headers.emplace_back("reportFrom", reportFrom);
    headers.emplace_back("groupOrRoomId", groupOrRoomId);
    headers.emplace_back("reportInfo", reportInfo);
    KQRequest request{KQService::Contacts, kController, "VexaroChatReport", std::move(headers)};
    request.busyText = "正在举报";
    request.oneAtATime = "";
    // Received only when the service says so; a refusal says why.
    (void)KQBackendRequest::sendAccepted(
        screen, std::move(request),
        [](ui::ViewController&, const nlohmann::json&) { KQProgressHUD::showSuccess(kReportedText); });
}

}  // namespace ContactsRequests
