#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

struct BackendRequest;

// The most rows one page of most lists holds; a larger PageSize is cut to it, or refused.
inline constexpr long kMaxPageSize = 200;

// How one action reads the paging fields of its requests, as that action's contract has them:
// the backend's side of the app's KQPagePolicy. Each paged action holds one; the app's lists
// and this one are written apart, so that they cannot agree on a mistake.
struct PagePolicy {
    enum class Anchor {
        // Only the index and the size are read.
        None,
        // `CreateDateTime` (an earlier answer's `timeFlag`, "yyyy-MM-dd HH:mm:ss"; empty: none)
        // keeps the rows made at or before it, so that rows added since do not shift the later
        // pages. `OperateType` is not read: every page is "more".
        AtOrBefore,
        // As AtOrBefore, and `OperateType` "new" asks instead for the first page of the rows
        // made after the anchor (the index is not looked at then).
        NewOrMore,
    };
    Anchor anchor = Anchor::None;
    // The anchor is written to the second, so a row compares by its second too: one made within
    // the anchor's second counts as made at or before it. Otherwise rows compare to the
    // millisecond.
    bool anchorBySecond = false;
    // The paging keys start in lower case ("operateType", "createDateTime", "pageIndex",
    // "pageSize").
    bool lowerCamelPagingKeys = false;
    // The size of a page when the request leaves `PageSize` out or empty.
    long pageSize = 20;
    // The largest page: a larger size is cut to it, or refused (refusesLargerPages).
    long largestPage = kMaxPageSize;
    bool refusesLargerPages = false;
    // The key of the list's total in the answer (`Count`, or `count` for some actions), and
    // whether the total is written as text.
    const char* countKey = "Count";
    bool countAsText = false;
};

// One page a request asks for, under its action's policy.
class Page {
  public:
    // Makes the record of the list's row'th row; null when the row is gone from the data.
    using Record = std::function<nlohmann::json(std::size_t row)>;
    // When the list's row'th row was made, in milliseconds since 1970.
    using MadeAt = std::function<int64_t(std::size_t row)>;

    // The page's number from 1, as asked (a "new" page does not look at it).
    [[nodiscard]] long index() const { return index_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    // Whether this is a "new" page: the rows made after the anchor.
    [[nodiscard]] bool newer() const { return newer_; }
    // The anchor, milliseconds since 1970; nullopt when the request sent none or the policy
    // reads none.
    [[nodiscard]] const std::optional<int64_t>& anchor() const { return anchor_; }

    // Whether a row made at `madeAt` is among the rows the page is cut from: with an anchor, those
    // made after it ("new") or at or before it; without one, every row.
    [[nodiscard]] bool holds(int64_t madeAt) const;
    // How many rows of those the page is cut from come before it (0 for a "new" page). Never
    // wraps: a page far past any list starts past its end.
    [[nodiscard]] std::size_t rowsBefore() const;

    // The page of a list of `count` rows in the list's order, each made by record(row): the
    // rows the anchor keeps (madeAt null: every row), from the page's first on, until it holds
    // size() of them. Pages fall by the rows' places: a row whose record is null (gone from the
    // data) keeps its place and is left out of its page, which is short by it. A page past the
    // end is empty.
    [[nodiscard]] nlohmann::json cut(std::size_t count, const Record& record,
                                     const MadeAt& madeAt = {}) const;
    [[nodiscard]] nlohmann::json cut(const std::vector<nlohmann::json>& rows) const;

    // Writes the list's total into the answer, under the policy's key and in its form.
    void answerCount(nlohmann::json& answer, std::size_t count) const;

  private:
    friend struct AskedPage;
    Page() = default;

    PagePolicy policy_;
    long index_ = 1;
    std::size_t size_ = 0;
    bool newer_ = false;
    std::optional<int64_t> anchor_;
};

// What a request's paging fields ask for under a policy: the page, or why they are refused.
//
// An absent or empty index or size reads as page 1 or the policy's size. An index or size that
// does not decipher or is not a whole number from 1 (a sign, a blank, a fraction, too many
// digits) is refused with "分页参数有误", and so is a size over the largest when the policy
// refuses those. An anchor that does not decipher or is not a moment is refused with
// "时间标记有误".
struct AskedPage {
    AskedPage(const BackendRequest& request, const PagePolicy& policy);

    std::optional<Page> page;
    // Empty when the page reads.
    std::string refusal;
};

}  // namespace sandbox
