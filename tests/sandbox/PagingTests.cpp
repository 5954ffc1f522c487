/*
 * Checks how the paging values of a request turn into a page and how that page cuts a list. The
 * tests fill a BackendRequest by hand and need no running server. AskedPage combines the request
 * with an action's PagePolicy and ends up with either a page or a refusal text. An accepted page
 * then cuts rows, from a vector or through callbacks, and writes the total into an answer.
 */
#include "sandbox/Paging.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/BackendText.h"

namespace {

using sandbox::AskedPage;
using sandbox::PagePolicy;

// An unreadable key is stored with an empty value and also listed in unreadable. That list is the
// only thing that sets it apart from a value sent empty, which is treated as left out.
sandbox::BackendRequest requestWith(const std::map<std::string, std::string>& values,
                                    const std::vector<std::string>& unreadable = {}) {
    sandbox::BackendRequest request;
    request.values = values;
    for (const auto& key : unreadable) {
        request.values[key] = "";
        request.unreadable.push_back(key);
    }
    return request;
}

// Rows hold 1 to count, so an expected page can be read directly as positions in the list.
std::vector<nlohmann::json> numbered(int count) {
    std::vector<nlohmann::json> rows;
    for (int i = 1; i <= count; ++i) rows.emplace_back(i);
    return rows;
}

// Left out and empty values take the defaults, index 1 and the policy's pageSize. Signs, blanks,
// fractions, zero and numbers too long to hold are refused rather than repaired.
TEST(PagingTest, IndexAndSizeReadOnlyAsWholeNumbersFromOneUnderTheActionsKeys) {
    const PagePolicy upper{.pageSize = 20, .largestPage = 200};
    const PagePolicy lower{.lowerCamelPagingKeys = true, .pageSize = 10, .largestPage = 200};
    // With refusesLargerPages a size of 201 is refused while 200, the limit itself, still passes.
    // Without it a larger size is cut to the limit, so 10000 becomes 200.
    const PagePolicy refusing{.pageSize = 20, .largestPage = 200, .refusesLargerPages = true};
    struct Case {
        const char* name;
        const PagePolicy* policy;
        std::map<std::string, std::string> values;
        std::vector<std::string> unreadable;
        long index;  // 0: refused
        std::size_t size;
    } cases[] = {
        {"left out", &upper, {}, {}, 1, 20},
        {"empty", &upper, {{"PageIndex", ""}, {"PageSize", ""}}, {}, 1, 20},
        {"as sent", &upper, {{"PageIndex", "3"}, {"PageSize", "15"}}, {}, 3, 15},
        {"the other case is not read", &upper, {{"pageIndex", "3"}, {"pageSize", "15"}}, {}, 1, 20},
        {"lower-camel keys", &lower, {{"pageIndex", "2"}, {"pageSize", "5"}}, {}, 2, 5},
        {"lower-camel default", &lower, {{"PageIndex", "2"}}, {}, 1, 10},
        {"larger sizes are cut", &upper, {{"PageSize", "10000"}}, {}, 1, 200},
        {"or refused", &refusing, {{"PageSize", "201"}}, {}, 0, 0},
        {"the largest is kept", &refusing, {{"PageSize", "200"}}, {}, 1, 200},
        {"index 0", &upper, {{"PageIndex", "0"}}, {}, 0, 0},
        {"size 0", &upper, {{"PageSize", "0"}}, {}, 0, 0},
        {"a sign", &upper, {{"PageIndex", "-1"}}, {}, 0, 0},
        {"a plus", &upper, {{"PageIndex", "+2"}}, {}, 0, 0},
        {"a fraction", &upper, {{"PageSize", "1.5"}}, {}, 0, 0},
        {"a blank", &lower, {{"pageIndex", " 2"}}, {}, 0, 0},
        {"text", &lower, {{"pageSize", "ten"}}, {}, 0, 0},
        {"too many digits", &upper, {{"PageIndex", "99999999999999999999999"}}, {}, 0, 0},
        {"unreadable", &upper, {}, {"PageIndex"}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AskedPage asked(requestWith(c.values, c.unreadable), *c.policy);
        // Index 0 can mark a refusal in the table because valid indexes start at 1.
        if (c.index == 0) {
            EXPECT_FALSE(asked.page);
            EXPECT_EQ(asked.refusal, "分页参数有误");
            continue;
        }
        ASSERT_TRUE(asked.page);
        EXPECT_TRUE(asked.refusal.empty());
        EXPECT_EQ(asked.page->index(), c.index);
        EXPECT_EQ(asked.page->size(), c.size);
        // None of these policies reads an anchor, so the page must carry neither an anchor nor the
        // newer direction.
        EXPECT_FALSE(asked.page->newer());
        EXPECT_FALSE(asked.page->anchor());
    }
}

// With seven rows and a size of 3, page 3 holds only row 7. Page 4 would start after nine rows,
// past the end, and is an empty array rather than a refusal.
TEST(PagingTest, PagesCutInOrderAndAPagePastTheEndIsEmpty) {
    const auto rows = numbered(7);
    struct Case {
        const char* index;
        nlohmann::json expected;
    } cases[] = {
        {"1", {1, 2, 3}},
        {"2", {4, 5, 6}},
        {"3", {7}},
        {"4", nlohmann::json::array()},
        // Far past any list: the rows before it do not wrap round to a page of the list.
        {"9223372036854775807", nlohmann::json::array()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const AskedPage asked(requestWith({{"PageIndex", c.index}, {"PageSize", "3"}}), PagePolicy{});
        ASSERT_TRUE(asked.page);
        EXPECT_EQ(asked.page->cut(rows), c.expected);
    }
}

// A null from the callback marks a row that is gone. With size 2, page 2 owns places 2 and 3, and
// since 3 is gone it shows only 2. Dropping such rows before cutting would shift the later ones:
// page 2 would then hold 4 and 5.
TEST(PagingTest, ARowThatIsGoneKeepsItsPlaceAndNoRowShowsOnTwoPages) {
    for (const auto& [index, expected] :
         std::vector<std::pair<std::string, nlohmann::json>>{{"1", {0}}, {"2", {2}}, {"3", {4, 5}}}) {
        SCOPED_TRACE(index);
        const AskedPage asked(requestWith({{"PageIndex", index}, {"PageSize", "2"}}), PagePolicy{});
        ASSERT_TRUE(asked.page);
        // Rows 1 and 3 are gone: each page shows what is left of its own two places.
        const auto rows = asked.page->cut(
            6, [](std::size_t row) { return row == 1 || row == 3 ? nlohmann::json() : nlohmann::json(row); });
        EXPECT_EQ(rows, expected);
    }
}

TEST(PagingTest, AnAnchorKeepsTheRowsMadeAtOrBeforeItOrAfterItForANewPage) {
    // The anchor falls on a whole second, so the offsets below decide on which side of it each row
    // lies.
    const int64_t anchor = *sandbox::localMillis("2026-12-14 10:00:00");
    // Newest first, as the lists hold them: 10:00:00.500 lies within the anchor's second.
    const std::vector<int64_t> madeAt = {anchor + 60'000, anchor + 500, anchor, anchor - 60'000,
                                         anchor - 120'000};
    // The first callback returns the row number, so the expected arrays list positions in madeAt;
    // the second gives the time compared with the anchor. A refused request is reported with its
    // text and returns null, which matches no expected list.
    auto cutWith = [&](const PagePolicy& policy, const std::map<std::string, std::string>& values) {
        const AskedPage asked(requestWith(values), policy);
        EXPECT_TRUE(asked.page) << asked.refusal;
        if (!asked.page) return nlohmann::json();
        return asked.page->cut(
            madeAt.size(), [](std::size_t row) { return nlohmann::json(row); },
            [&](std::size_t row) { return madeAt[row]; });
    };
    // Compared by the millisecond, row 1 at 10:00:00.500 is later than the anchor 10:00:00 and
    // drops out, leaving rows 2, 3 and 4.
    const PagePolicy atOrBefore{.anchor = PagePolicy::Anchor::AtOrBefore};
    // Compared by the second, row 1 falls in the same second as the anchor and counts as at it, so
    // row 1 stays.
    const PagePolicy bySecond{.anchor = PagePolicy::Anchor::AtOrBefore, .anchorBySecond = true};
    // Here OperateType picks the side: "new" takes rows after the anchor's second, "more" those at
    // or before it. Row 1 therefore appears under "more" and not under "new", and no row is in
    // both.
    const PagePolicy newOrMore{.anchor = PagePolicy::Anchor::NewOrMore, .anchorBySecond = true};
    const PagePolicy noAnchor{};
    const PagePolicy lowerNew{
        .anchor = PagePolicy::Anchor::NewOrMore, .anchorBySecond = true, .lowerCamelPagingKeys = true};
    // Pages are counted within the rows the anchor keeps, not within the whole list. By the
    // second, rows 1 to 4 remain; with size 3 the first page is 1, 2, 3 and the second is 4. For
    // "new" the index is not used, so asking for page 5 still gives row 0.
    struct Case {
        const char* name;
        const PagePolicy* policy;
        std::map<std::string, std::string> values;
        nlohmann::json expected;
    } cases[] = {
        {"no anchor sent", &atOrBefore, {{"PageSize", "2"}}, {0, 1}},
        {"to the millisecond", &atOrBefore, {{"CreateDateTime", "2026-12-14 10:00:00"}}, {2, 3, 4}},
        {"by the second", &bySecond, {{"CreateDateTime", "2026-12-14 10:00:00"}}, {1, 2, 3, 4}},
        {"a later page",
         &bySecond,
         {{"CreateDateTime", "2026-12-14 10:00:00"}, {"PageIndex", "2"}, {"PageSize", "3"}},
         {4}},
        {"only a new-or-more action reads new",
         &bySecond,
         {{"CreateDateTime", "2026-12-14 10:00:00"}, {"OperateType", "new"}},
         {1, 2, 3, 4}},
        {"more",
         &newOrMore,
         {{"CreateDateTime", "2026-12-14 10:00:00"}, {"OperateType", "more"}},
         {1, 2, 3, 4}},
        {"new ignores the index",
         &newOrMore,
         {{"CreateDateTime", "2026-12-14 10:00:00"}, {"OperateType", "new"}, {"PageIndex", "5"}},
         {0}},
        {"new without an anchor is every row", &newOrMore, {{"OperateType", "new"}}, {0, 1, 2, 3, 4}},
        {"lower-camel keys",
         &lowerNew,
         {{"createDateTime", "2026-12-14 10:00:00"}, {"operateType", "new"}},
         {0}},
        {"an action without anchors reads none",
         &noAnchor,
         {{"CreateDateTime", "2026-12-14 10:00:00"}},
         {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutWith(*c.policy, c.values), c.expected);
    }
}

// An anchor that cannot be read as a time refuses the request instead of being ignored, which
// would quietly return the unanchored list. This covers plain words, an hour of -1 and a value
// listed as unreadable.
TEST(PagingTest, AnAnchorThatIsNoMomentIsRefused) {
    const PagePolicy anchored{.anchor = PagePolicy::Anchor::NewOrMore};
    for (const auto& [values, unreadable] :
         std::vector<std::pair<std::map<std::string, std::string>, std::vector<std::string>>>{
             {{{"CreateDateTime", "yesterday"}}, {}},
             {{{"CreateDateTime", "2026-12-14 -1:00:00"}}, {}},
             {{}, {"CreateDateTime"}},
         }) {
        // The unreadable case has an empty map, whose begin() must not be dereferenced, so it gets
        // a fixed label.
        SCOPED_TRACE(values.empty() ? "unreadable" : values.begin()->second);
        const AskedPage asked(requestWith(values, unreadable), anchored);
        EXPECT_FALSE(asked.page);
        EXPECT_EQ(asked.refusal, "时间标记有误");
    }
    // An action that reads no anchor does not look at one either.
    EXPECT_TRUE(AskedPage(requestWith({{"CreateDateTime", "yesterday"}}), PagePolicy{}).page);
}

// countKey names the field and countAsText makes the total a string. JSON comparison treats 7 and
// "7" as different, so the form is checked along with the key.
TEST(PagingTest, TheTotalIsAnsweredUnderTheActionsKeyAndForm) {
    struct Case {
        PagePolicy policy;
        nlohmann::json expected;
    } cases[] = {
        {PagePolicy{}, {{"Count", 7}}},
        {PagePolicy{.countKey = "count"}, {{"count", 7}}},
        {PagePolicy{.countKey = "count", .countAsText = true}, {{"count", "7"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.dump());
        const AskedPage asked(requestWith({}), c.policy);
        ASSERT_TRUE(asked.page);
        // The answer starts as an empty object and is compared whole, so an extra field would fail
        // the test too.
        nlohmann::json answer = nlohmann::json::object();
        asked.page->answerCount(answer, 7);
        EXPECT_EQ(answer, c.expected);
    }
}

}  // namespace
