// What the position pages do beside collecting and applying: the call record sent before the
// phone dials, and the page a shared position link opens.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

#include "sandbox/BackendCipher.h"
#include "sandbox/DemoData.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

constexpr const char* kSharePagePrefix = "/home/Share/JobDetails/";

using fields::text;

// The record of positions.json with the id, or nullptr.
const nlohmann::json* findPositionRecord(const DemoData& data, const std::string& id) {
    // An empty id is turned away first: text() reads a missing "ID" as "", so it would otherwise
    // match the first record without one. The pointer leads into data.files and holds only while
    // that JSON stays unchanged.
    auto file = data.files.find("positions.json");
    if (id.empty() || file == data.files.end() || !file->second.is_object()) return nullptr;
    auto list = file->second.find("positions");
    if (list == file->second.end() || !list->is_array()) return nullptr;
    auto it = std::find_if(list->begin(), list->end(),
                           [&](const nlohmann::json& record) { return record.is_object() && text(record, "ID") == id; });
    return it == list->end() ? nullptr : &*it;
}

// Searches companies.json as findPositionRecord does positions.json, but by "CompanyId"; a missing
// file or a list of the wrong type gives nullptr too.
const nlohmann::json* findCompany(const DemoData& data, const std::string& id) {
    auto file = data.files.find("companies.json");
    if (id.empty() || file == data.files.end() || !file->second.is_object()) return nullptr;
    auto list = file->second.find("companies");
    if (list == file->second.end() || !list->is_array()) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [&](const nlohmann::json& record) {
        return record.is_object() && text(record, "CompanyId") == id;
    });
    return it == list->end() ? nullptr : &*it;
}

// MemberContacts/AddRingupRecord: `PositionId` names a position and `Phone` is not empty; the
// call is kept for the caller.
nlohmann::json addRingupRecord(const Context& context) {
    const std::string positionId = context.request.valueOr("PositionId", "");
    const std::string phone = context.request.valueOr("Phone", "");
    // Both checks come before the push, so a refused call leaves no record; with an unknown
    // position and no phone, the position's message wins.
    if (!findPositionRecord(context.data, positionId)) return envelope("0", "职位不存在或已下架");
    if (phone.empty()) return envelope("0", "请选择要拨打的号码");
    context.data.callRecords.push_back({context.account->userId(), positionId, phone, context.data.clock.now()});
    return envelope("1", "");
}

// addRingupRecord reads context.account without testing it, so its entry counts on a signed-in
// caller.
constexpr Endpoint kPositionActionsEndpoints[] = {
    {"MemberContacts", "AddRingupRecord", Access::SignedIn, &addRingupRecord},
};

// One answer for every refusal of the share page: a wrong number of segments, an id that does not
// decipher, an unknown position or a company that is not the position's.
RawAnswer notFound() {
    return RawAnswer{
        404, "<html><body><p>职位不存在或已下架</p></body></html>", "text/html; charset=utf-8", {}};
}

}  // namespace

// A link segment back to its cipher text: percent escapes undone, then "@" back to "/".
std::string unescapeSegment(std::string_view segment) {
    std::string out;
    for (size_t i = 0; i < segment.size(); ++i) {
        // An escape needs two characters after the "%": a lone "%2F" passes (0 + 2 < 3), while a
        // cut "%2" is copied as it stands.
        if (segment[i] == '%' && i + 2 < segment.size()) {
            const int high = hexValue(segment[i + 1]);
            const int low = hexValue(segment[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%2B" gives 2 * 16 + 11 = 43, a "+"; the step of 2 and the loop's own ++i pass
                // the whole escape.
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += segment[i];
    }
    // Runs on the decoded text, so "%40" ends as "/" too.
    std::replace(out.begin(), out.end(), '@', '/');
    return out;
}

// Reads value and writes to a separate string, so the "&" of an entity just added is not escaped
// again.
std::string escapeHtml(const std::string& value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

EndpointTable positionActionsEndpoints() {
    return kPositionActionsEndpoints;
}

void installPositionSharePage(BackendServer& server, std::shared_ptr<DemoData> data) {
    const BackendCipher cipher(server.cipherKey());
    // The handler is called after this function has returned, so it holds its own share of data
    // and its own cipher.
    server.handlePage(kSharePagePrefix, [data, cipher](const std::string& path) {
        std::vector<std::string> segments;
        // path has to start with the prefix: substr throws when path is shorter.
        std::string_view rest = std::string_view(path).substr(std::string_view(kSharePagePrefix).size());
        // A closing slash adds no segment, but a doubled one adds an empty segment: "a/b/c/d/" and
        // "a//c/d" both give four.
        while (!rest.empty()) {
            const size_t slash = rest.find('/');
            segments.emplace_back(rest.substr(0, slash));
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        // User, password (never needed by the page), position, company.
        if (segments.size() != 4) return notFound();
        const auto positionId = cipher.decipher(unescapeSegment(segments[2]));
        const auto companyId = cipher.decipher(unescapeSegment(segments[3]));
        if (!positionId || !companyId) return notFound();
        // position and company point into data->files, so the lock is held until the page text is
        // built; deciphering comes before it, as it reads nothing from data.
        std::lock_guard lock(data->mutex);
        const nlohmann::json* position = findPositionRecord(*data, *positionId);
        if (!position || text(*position, "CompanyId") != *companyId) return notFound();
        const nlohmann::json* company = findCompany(*data, *companyId);
        const std::string companyName = company ? text(*company, "CompanyName") : std::string();
        std::string page = "<html><head><meta charset=\"utf-8\"><title>" + escapeHtml(text(*position, "PostName")) +
                           "</title></head><body>";
        page += "<h1>" + escapeHtml(text(*position, "PostName")) + "</h1>";
        page += "<p>" + escapeHtml(companyName) + "</p>";
        page += "<p>" + escapeHtml(text(*position, "Payroll")) + "</p>";
        page += "<p>" + escapeHtml(text(*position, "PostCity")) + "</p>";
        page += "<p>" + escapeHtml(text(*position, "JobDescription")) + "</p>";
        page += "</body></html>";
        return RawAnswer{200, page, "text/html; charset=utf-8", {}};
    });
}

}  // namespace sandbox
