#include "Classes/Messaging/ContactsRequests.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccountTool.h"

namespace ContactsRequests {

KQRequestHeaders accountHeaders() {
    const auto account = KQAccountTool::account();
    return KQBackendRequest::accountHeaders(account.get());
}

void appendWholeList(KQRequestHeaders& headers, const std::string& pageSize) {
    headers.emplace_back("operateType", std::string("more"));
    headers.emplace_back("createDateTime", std::string());
    headers.emplace_back("pageIndex", std::string("1"));
    headers.emplace_back("pageSize", pageSize);
}

std::vector<const nlohmann::json*> rowsOf(const nlohmann::json& envelope) {
    std::vector<const nlohmann::json*> rows;
    auto list = envelope.find("userInfo");
    if (list == envelope.end() || !list->is_array()) return rows;
    rows.reserve(list->size());
    for (const auto& row : *list)
        if (row.is_object()) rows.push_back(&row);
    return rows;
}

}  // namespace ContactsRequests
