/*
 * Turns a request's paging fields into a page, then cuts that page out of a list. AskedPage checks
 * the anchor first and the index and size after it, and sets either the page or a refusal.
 * Page::cut walks the rows in list order, passes over those the anchor excludes and those of
 * earlier pages, and makes records only for the places of its own page.
 */
#include "sandbox/Paging.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "sandbox/BackendServer.h"
#include "sandbox/BackendText.h"

namespace sandbox {
namespace {

constexpr const char* kBadPaging = "分页参数有误";
constexpr const char* kBadAnchor = "时间标记有误";

// A paging field as sent: nullopt when it is absent, or empty (the app leaves a field out so);
// `unreadable` when it did not decipher.
std::optional<std::string> pagingField(const BackendRequest& request, const char* key, bool& unreadable) {
    unreadable = false;
    auto it = request.values.find(key);
    if (it == request.values.end()) return std::nullopt;
    // Checked before the empty test, so that a field that did not decipher is refused and not
    // taken as left out.
    if (std::find(request.unreadable.begin(), request.unreadable.end(), key) != request.unreadable.end()) {
        unreadable = true;
        return std::nullopt;
    }
    if (it->second.empty()) return std::nullopt;
    return it->second;
}

// An index or size: `fallback` when left out; nullopt for anything but a whole number from 1.
std::optional<long> pagingNumber(const BackendRequest& request, const char* key, long fallback) {
    bool unreadable = false;
    const auto text = pagingField(request, key, unreadable);
    if (unreadable) return std::nullopt;
    // The fallback is returned unchecked, so a policy's own page size must be at least 1.
    if (!text) return fallback;
    const auto number = wholeNumber(*text);
    if (!number || *number < 1) return std::nullopt;
    return number;
}

}  // namespace

AskedPage::AskedPage(const BackendRequest& request, const PagePolicy& policy) {
    const bool lower = policy.lowerCamelPagingKeys;
    Page asked;
    asked.policy_ = policy;
    if (policy.anchor != PagePolicy::Anchor::None) {
        bool unreadable = false;
        const auto anchorText = pagingField(request, lower ? "createDateTime" : "CreateDateTime", unreadable);
        if (anchorText) asked.anchor_ = localMillis(*anchorText);
        // An anchor that was sent but gives no moment is refused; one left out passes, and the
        // page then holds every row.
        if (unreadable || (anchorText && !asked.anchor_)) {
            refusal = kBadAnchor;
            return;
        }
        asked.newer_ = policy.anchor == PagePolicy::Anchor::NewOrMore &&
                       request.valueOr(lower ? "operateType" : "OperateType") == "new";
    }
    const auto index = pagingNumber(request, lower ? "pageIndex" : "PageIndex", 1);
    const auto size = pagingNumber(request, lower ? "pageSize" : "PageSize", policy.pageSize);
    if (!index || !size || (policy.refusesLargerPages && *size > policy.largestPage)) {
        refusal = kBadPaging;
        return;
    }
    asked.index_ = *index;
    // The cut size also sets where later pages start: a size of 500 under a largest page of 200
    // puts page 2 after 200 rows, not 500.
    asked.size_ = static_cast<std::size_t>(std::min(*size, policy.largestPage));
    page = std::move(asked);
}

bool Page::holds(int64_t madeAt) const {
    if (!anchor_) return true;
    // By the second, a row made at 5400 ms counts as 5000, so an anchor of 5000 keeps it on a
    // "more" page and off a "new" one.
    const int64_t at = policy_.anchorBySecond ? madeAt / 1000 * 1000 : madeAt;
    return newer_ ? at > *anchor_ : at <= *anchor_;
}

std::size_t Page::rowsBefore() const {
    if (newer_) return 0;
    const auto pagesBefore = static_cast<std::size_t>(index_ - 1);
    // Dividing first finds a product that would wrap; the largest value stands in, which no list
    // reaches.
    if (pagesBefore > std::numeric_limits<std::size_t>::max() / size_)
        return std::numeric_limits<std::size_t>::max();
    return pagesBefore * size_;
}

nlohmann::json Page::cut(std::size_t count, const Record& record, const MadeAt& madeAt) const {
    nlohmann::json rows = nlohmann::json::array();
    std::size_t before = rowsBefore();
    // A gone row keeps its place on its page: filling the place with the next row would show
    // that row on two pages.
    std::size_t places = 0;
    // With size 2 and index 2, rows 0 and 1 are passed over and rows 2 and 3 take the places. If
    // row 2 is gone, the page holds row 3 alone, and row 4 still opens page 3.
    for (std::size_t row = 0; row < count && places < size_; ++row) {
        if (madeAt && !holds(madeAt(row))) continue;
        // Earlier pages are counted off without making their records, so a gone row there uses up
        // a place as well.
        if (before > 0) {
            --before;
            continue;
        }
        ++places;
        nlohmann::json made = record(row);
        if (!made.is_null()) rows.push_back(std::move(made));
    }
    return rows;
}

nlohmann::json Page::cut(const std::vector<nlohmann::json>& rows) const {
    return cut(rows.size(), [&rows](std::size_t row) { return rows[row]; });
}

void Page::answerCount(nlohmann::json& answer, std::size_t count) const {
    if (policy_.countAsText)
        answer[policy_.countKey] = std::to_string(count);
    else
        answer[policy_.countKey] = count;
}

}  // namespace sandbox
