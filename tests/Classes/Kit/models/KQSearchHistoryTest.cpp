/*
 * Checks the stored history of searches: adding, reading, matching, trimming and clearing, plus
 * the choice of file by account role. Each history is a file named by its path; add puts a search
 * on top, drops a stored one that counts as the same, and returns the resulting list, which read
 * then finds on disk. Clearing frees the path at once but finishes in the background and reports
 * through a callback, so tests wait for that callback or for the file to vanish.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "platform/base/Files.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimits.h"

namespace {

using kqx::testing::kCrossThreadLimit;

using Text = std::optional<std::string>;

// The defaults are present texts, not absent ones, so two searches built from the same keyword
// alone count as the same. An absent default would make them never match. Sort, coordinates and
// count are left for the caller to set.
KQSearchPositonModel searchFor(Text keyWord, Text area = "不限", Text publicTime = "不限",
                               Text jobType = "不限") {
    KQSearchPositonModel model;
    model.keyWord = std::move(keyWord);
    model.area = std::move(area);
    model.publicTime = std::move(publicTime);
    model.jobType = std::move(jobType);
    return model;
}

// Keeps the stored order, newest first, and passes absent keywords on as nullopt, so a whole
// history can be compared with one literal list.
std::vector<Text> keyWords(const std::vector<KQSearchPositonModel>& entries) {
    std::vector<Text> words;
    for (const auto& entry : entries) words.push_back(entry.keyWord);
    return words;
}

TEST(KQSearchHistoryTest, SameSearchTwiceLeavesOneEntryOnTopWithTheNewerCount) {
    const std::string path = KQSearchHistory::positionHistoryPath();
    KQSearchPositonModel first = searchFor("设计师", "深圳");
    first.positionNum = 12;
    (void)KQSearchHistory::add(first, path);
    (void)KQSearchHistory::add(searchFor("营业员"), path);
    // The copy differs only in positionNum, which takes no part in the comparison. The list
    // therefore goes from 营业员, 设计师 (12) to 设计师 (15), 营业员: the old entry is removed, not updated in
    // place, and the new one goes on top.
    KQSearchPositonModel again = first;
    again.positionNum = 15;
    (void)KQSearchHistory::add(again, path);

    const auto stored = KQSearchHistory::read(path);
    // Exactly two entries also means the file held nothing before this test; leftovers would raise
    // the count.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].keyWord, "设计师");
    EXPECT_EQ(stored[0].positionNum, 15);
    EXPECT_EQ(stored[1].keyWord, "营业员");
}

TEST(KQSearchHistoryTest, KeepsTheFiveNewestSearches) {
    const std::string path = KQSearchHistory::positionHistoryPath();
    // Seven searches against a limit of five: adding "f" pushes out "a" and adding "g" pushes out
    // "b", which leaves g, f, e, d, c. The returned list must respect the limit after every step,
    // not only the file at the end.
    for (const char* word : {"a", "b", "c", "d", "e", "f", "g"}) {
        const auto listed = KQSearchHistory::add(searchFor(word), path);
        EXPECT_LE(listed.size(), KQSearchHistory::kMaxEntries);
    }
    EXPECT_EQ(keyWords(KQSearchHistory::read(path)), (std::vector<Text>{"g", "f", "e", "d", "c"}));
}

// Only area, publication time, keyword and job type decide whether a new search replaces a stored
// one, and only when each is present on both sides.
TEST(KQSearchHistoryTest, WhichSearchesCountAsTheSame) {
    // Changes only fields that play no part in the comparison. The model is taken by value, so
    // each table row gets its own altered copy.
    auto withSort = [](KQSearchPositonModel m, Text type, Text lat, Text lon) {
        m.SearchType = std::move(type);
        m.Latitude = std::move(lat);
        m.Longitude = std::move(lon);
        return m;
    };
    // The flag same is checked twice: against isSameSearch directly, and through the list length,
    // 1 when the added search replaces the stored one and 2 when both stay.
    struct Case {
        const char* name;
        KQSearchPositonModel stored;
        KQSearchPositonModel added;
        bool same;
    };
    // Matching is case-sensitive, as "k" against "K" shows. Absent on both sides is not a match,
    // so two otherwise equal searches without a time are kept as two entries, while four empty
    // texts on each side do match.
    const Case cases[] = {
        {"identical", searchFor("k"), searchFor("k"), true},
        {"sort and coordinates differ", withSort(searchFor("k"), "1", "", ""),
         withSort(searchFor("k"), "2", "22.543100", "114.057900"), true},
        {"keyword differs", searchFor("k"), searchFor("K"), false},
        {"area differs", searchFor("k", "深圳"), searchFor("k", "广州"), false},
        {"time differs", searchFor("k", "不限", "近三天"), searchFor("k", "不限", "近一周"), false},
        {"job type differs", searchFor("k", "不限", "不限", "全职"), searchFor("k", "不限", "不限", "兼职"),
         false},
        {"time absent on both sides", searchFor("k", "不限", std::nullopt),
         searchFor("k", "不限", std::nullopt), false},
        {"keyword absent on one side", searchFor(std::nullopt), searchFor("k"), false},
        {"empty texts are present", searchFor("", "", "", ""), searchFor("", "", "", ""), true},
    };
    for (const Case& c : cases) {
        const std::string path = KQSearchHistory::positionHistoryPath();
        // The rows share one file, so it must be gone before the next row starts; entries left
        // from the row before would change the expected count of 1 or 2.
        KQSearchHistory::clear(path);
        ASSERT_TRUE(kqx::testing::waitFor([&] { return !base::files::exists(path); }, kCrossThreadLimit))
            << c.name;
        (void)KQSearchHistory::add(c.stored, path);
        const auto listed = KQSearchHistory::add(c.added, path);
        EXPECT_EQ(KQSearchHistory::isSameSearch(c.stored, c.added), c.same) << c.name;
        EXPECT_EQ(listed.size(), c.same ? 1u : 2u) << c.name;
        EXPECT_EQ(KQSearchHistory::read(path).size(), listed.size()) << c.name;
    }
}

TEST(KQSearchHistoryTest, StoredSearchesKeepAbsentAndEmptyFieldsApart) {
    const std::string path = KQSearchHistory::positionHistoryPath();
    // area is set to an empty text while publicTime, jobType and SerachArea are never set. Both
    // states must survive the file, because isSameSearch treats an empty text as comparable and an
    // absent one as never equal; losing the difference would change which stored searches get
    // replaced.
    KQSearchPositonModel model;
    model.keyWord = "珠宝";
    model.area = "";
    model.SearchType = "2";
    model.SearchTypeName = "距离最近";
    model.Latitude = "22.543100";
    model.Longitude = "114.057900";
    (void)KQSearchHistory::add(model, path);

    const auto stored = KQSearchHistory::read(path);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].keyWord, "珠宝");
    EXPECT_EQ(stored[0].area, "");
    EXPECT_FALSE(stored[0].publicTime.has_value());
    EXPECT_FALSE(stored[0].jobType.has_value());
    EXPECT_FALSE(stored[0].SerachArea.has_value());
    EXPECT_EQ(stored[0].positionNum, 0);
    EXPECT_EQ(stored[0].SearchType, "2");
    EXPECT_EQ(stored[0].SearchTypeName, "距离最近");
    EXPECT_EQ(stored[0].Latitude, "22.543100");
    EXPECT_EQ(stored[0].Longitude, "114.057900");
}

TEST(KQSearchHistoryTest, ResultsKeepTheLastPieceOfAnAreaPath) {
    // The text after the last "-" is kept, so "广东-" ends up empty, and a text without "-" stays
    // whole.
    const std::pair<Text, Text> cases[] = {
        {"广东-深圳-南山", "南山"},
        {"广东-深圳", "深圳"},
        {"深圳", "深圳"},
        {"不限", "不限"},
        {"广东-", ""},
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [area, shortened] : cases) {
        KQSearchPositonModel model = searchFor("k", area);
        model.shortenArea();
        EXPECT_EQ(model.area, shortened) << area.value_or("<absent>");
    }
    const std::string path = KQSearchHistory::positionHistoryPath();
    KQSearchPositonModel model = searchFor("k", "广东-深圳-南山");
    // Shortening comes before add, so the short form is what reaches the file. A later search
    // matches this entry only if its area is "南山", not the full path.
    model.shortenArea();
    (void)KQSearchHistory::add(model, path);
    EXPECT_EQ(KQSearchHistory::read(path).at(0).area, "南山");
}

TEST(KQSearchHistoryTest, AnUnreadableFileReadsAsEmptyAndIsReplacedByTheNextSearch) {
    // Three kinds of bad content: plain text, valid JSON that is no stored history, and an empty
    // file.
    for (const std::string& garbage :
         {std::string("not an archive"), std::string("{\"x\":1}"), std::string()}) {
        const std::string path = KQSearchHistory::resumeHistoryPath();
        // Each round overwrites the history saved by the round before, so read meets the bad
        // content again and not the valid file. The add that follows must succeed without any
        // earlier cleanup.
        ASSERT_TRUE(base::files::writeAtomically(path, garbage));
        EXPECT_TRUE(KQSearchHistory::read(path).empty());
        (void)KQSearchHistory::add(searchFor("新"), path);
        EXPECT_EQ(keyWords(KQSearchHistory::read(path)), (std::vector<Text>{"新"}));
    }
}

TEST(KQSearchHistoryTest, TheRoleOfTheStoredAccountChoosesTheFile) {
    // This check has to come before the first saveAccount, since the stored account decides the
    // result. Without one the résumé history is the default.
    EXPECT_EQ(KQSearchHistory::pathForCurrentAccount(), KQSearchHistory::resumeHistoryPath());  // no account

    KQAccount person;
    person.UserId = "100200";
    person.UserType = "0";
    KQAccountTool::saveAccount(person);
    EXPECT_EQ(KQSearchHistory::pathForCurrentAccount(), KQSearchHistory::positionHistoryPath());
    EXPECT_NE(KQSearchHistory::positionHistoryPath().find("Library/Caches/PositionSearchHistory.data"),
              std::string::npos);

    // Copying person keeps the same UserId, so the change of file can only come from UserType
    // going from "0" to "1".
    KQAccount company = person;
    company.UserType = "1";
    KQAccountTool::saveAccount(company);
    EXPECT_EQ(KQSearchHistory::pathForCurrentAccount(), KQSearchHistory::resumeHistoryPath());
    EXPECT_NE(KQSearchHistory::resumeHistoryPath().find("Library/Caches/ResumeSearchHistory.data"),
              std::string::npos);

    // The two histories never mix.
    (void)KQSearchHistory::add(searchFor("职位"), KQSearchHistory::positionHistoryPath());
    (void)KQSearchHistory::add(searchFor("简历"), KQSearchHistory::resumeHistoryPath());
    // Each file must hold just its own search; a shared file would show both words here.
    EXPECT_EQ(keyWords(KQSearchHistory::read(KQSearchHistory::positionHistoryPath())),
              (std::vector<Text>{"职位"}));
    EXPECT_EQ(keyWords(KQSearchHistory::read(KQSearchHistory::resumeHistoryPath())),
              (std::vector<Text>{"简历"}));
}

TEST(KQSearchHistoryTest, ClearDeletesTheFileInTheBackground) {
    const std::string path = KQSearchHistory::positionHistoryPath();
    (void)KQSearchHistory::add(searchFor("a"), path);
    // The callback writes to this local by reference, so the test has to wait for it before
    // returning.
    bool done = false;
    KQSearchHistory::clear(path, [&] { done = true; });
    // Checked before any waiting: the path must already be free when clear returns, even though
    // the rest of the deletion is still to be reported.
    EXPECT_FALSE(base::files::exists(path));
    ASSERT_TRUE(kqx::testing::waitFor([&] { return done; }, kCrossThreadLimit));
    EXPECT_TRUE(KQSearchHistory::read(path).empty());
    // Nothing of the old file is left beside it.
    EXPECT_TRUE(base::files::list(base::files::join(kqx::testing::sandboxHome(), "Library/Caches")).empty());
}

TEST(KQSearchHistoryTest, ClearWithoutAFileOnlyReports) {
    bool done = false;
    // The callback must come even when there is nothing to delete, or a caller waiting for it
    // would hang. Clearing must not create the file either.
    KQSearchHistory::clear(KQSearchHistory::resumeHistoryPath(), [&] { done = true; });
    ASSERT_TRUE(kqx::testing::waitFor([&] { return done; }, kCrossThreadLimit));
    EXPECT_FALSE(base::files::exists(KQSearchHistory::resumeHistoryPath()));
}

// Regression: the background delete must not take away a search saved right after the clear.
TEST(KQSearchHistoryTest, ASearchSavedRightAfterClearingSurvives) {
    const std::string path = KQSearchHistory::positionHistoryPath();
    (void)KQSearchHistory::add(searchFor("old"), path);
    bool done = false;
    // Starts the clear and adds without waiting for done, so the new file may be written while the
    // deletion is still running.
    KQSearchHistory::clear(path, [&] { done = true; });
    (void)KQSearchHistory::add(searchFor("new"), path);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return done; }, kCrossThreadLimit));
    // Read only after the deletion has reported, when it could do no more harm. The single entry
    // proves both halves: "new" was not deleted and "old" did not come back.
    EXPECT_EQ(keyWords(KQSearchHistory::read(path)), (std::vector<Text>{"new"}));
}

}  // namespace
