/*
 * Checks that described structs survive the trip through a keyed archive file, as a single record
 * or as an array of records. Tests archive values and read them back, look at the stored JSON, or
 * write a document by hand and read that. Reading yields an optional, and one unusable value makes
 * the whole result empty. Several tests use the same file name, so each one writes or removes the
 * file before it depends on what is there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/KeyedArchive.h"
#include "platform/base/Paths.h"
#include "tests/platform/base/FilesTesting.h"

using namespace base;
using kqx::testing::archivePath;
using kqx::testing::modeOf;
using nlohmann::json;

namespace {

struct Criteria {
    std::optional<std::string> area;
    std::optional<std::string> keyWord;
    int32_t positionNum = 0;
};
// The member names described here are the keys in the file. Renaming a field therefore cuts it off
// from archives already written: its old key is then an unknown one, which reading ignores.
BOOST_DESCRIBE_STRUCT(Criteria, (), (area, keyWord, positionNum))

struct Account {
    std::optional<std::string> UserId;
    std::optional<std::string> Phone;
    // Optional, so that a count never set differs from a count of 0.
    std::optional<int32_t> FansNum;
    int64_t Wealth = 0;
    double ratio = 0;
    bool visitor = false;
    std::vector<Criteria> history;
    std::vector<std::string> tags;
    // Free-form JSON, stored under its own "json" tag and not broken into typed fields.
    json extra;
};
BOOST_DESCRIBE_STRUCT(Account, (), (UserId, Phone, FansNum, Wealth, ratio, visitor, history, tags, extra))

struct Counters {
    // The unsigned and 16-bit types that Account lacks.
    uint64_t total = 0;
    uint32_t today = 0;
    int16_t delta = 0;
    std::vector<uint64_t> history;
};
BOOST_DESCRIBE_STRUCT(Counters, (), (total, today, delta, history))

}  // namespace

TEST(KeyedArchive, RoundTripKeepsAbsenceAndTypes) {
    Account account;
    account.UserId = "1001";
    account.FansNum = 3;
    // This is 2^53 + 1, which a double cannot hold: passing through one would give back
    // 9007199254740992.
    account.Wealth = 9007199254740993;
    account.ratio = 0.1;
    account.visitor = true;
    account.history = {{"深圳", std::nullopt, 5}};
    // The empty second tag has to stay an element of the list.
    account.tags = {"a", ""};
    account.extra = {{"k", {1, "x"}}};
    const std::string path = archivePath("account.archive");
    ASSERT_TRUE(archive::archiveRootObject(account, path));

    std::optional<Account> back = archive::unarchiveObjectWithFile<Account>(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->UserId, "1001");
    EXPECT_EQ(back->Phone, std::nullopt);  // absent, not empty
    EXPECT_EQ(back->FansNum, 3);
    EXPECT_EQ(back->Wealth, 9007199254740993);
    EXPECT_EQ(back->ratio, 0.1);
    EXPECT_TRUE(back->visitor);
    ASSERT_EQ(back->history.size(), 1u);
    EXPECT_EQ(back->history[0].area, "深圳");
    EXPECT_EQ(back->history[0].keyWord, std::nullopt);
    EXPECT_EQ(back->history[0].positionNum, 5);
    EXPECT_EQ(back->tags, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(back->extra, account.extra);

    // Keys are the field names, each value carries its type, absent fields are not stored.
    json stored = json::parse(*files::read(path));
    const json& fields = stored["root"]["record"];
    EXPECT_FALSE(fields.contains("Phone"));
    // The tag follows the declared type of the field, not the size of the number: 3 is stored as
    // int32 here because FansNum is an int32_t.
    EXPECT_EQ(fields["FansNum"], json::parse(R"({"int32": 3})"));
    EXPECT_EQ(fields["Wealth"], json::parse(R"({"int64": 9007199254740993})"));
    EXPECT_EQ(fields["UserId"], json::parse(R"({"string": "1001"})"));
    EXPECT_EQ(fields["visitor"], json::parse(R"({"bool": true})"));
}

TEST(KeyedArchive, FilesAreOwnerOnlyAndReplacedWhole) {
    const std::string path = archivePath("account.archive");
    // Starts from a file with wider permissions. Writing into an existing file would leave its
    // mode at 0644, so the 0600 below shows that a new file took its place.
    ASSERT_TRUE(files::writeAtomically(path, "old and readable by all"));
    ASSERT_EQ(modeOf(path), 0644u);
    ASSERT_TRUE(archive::archiveRootObject(Criteria{"a", "b", 1}, path));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(archive::unarchiveObjectWithFile<Criteria>(path)->keyWord, "b");
}

TEST(KeyedArchive, ArraysOfRecordsKeepOrder) {
    const std::string path = files::join(paths::caches(), "PositionSearchHistory.data");
    // Each element lacks a different field or none, so a value that slipped to a neighbouring
    // record would show.
    std::vector<Criteria> list = {{"a", "1", 1}, {std::nullopt, "2", 2}, {"c", std::nullopt, 3}};
    ASSERT_TRUE(archive::archiveRecords(list, path));
    std::optional<std::vector<Criteria>> back = archive::unarchiveRecords<Criteria>(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ((*back)[1].area, std::nullopt);
    EXPECT_EQ((*back)[2].keyWord, std::nullopt);
    EXPECT_EQ((*back)[2].positionNum, 3);

    // An archived empty list reads back as a present but empty vector; nullopt is kept for files
    // that cannot be read. Writing over the three records also shows that none of them linger.
    ASSERT_TRUE(archive::archiveRecords(std::vector<Criteria>{}, path));
    std::optional<std::vector<Criteria>> empty = archive::unarchiveRecords<Criteria>(path);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(KeyedArchive, DoublesThatJsonCannotHoldSurvive) {
    struct Case {
        // JSON has no number for NaN or the infinities, so these need a form of their own in the
        // file. The last case, -0.5, is an ordinary number for comparison.
        double value;
    } cases[] = {{NAN}, {INFINITY}, {-INFINITY}, {-0.5}};
    for (const auto& c : cases) {
        Account account;
        account.ratio = c.value;
        const std::string path = archivePath("ratio.archive");
        ASSERT_TRUE(archive::archiveRootObject(account, path));
        std::optional<Account> back = archive::unarchiveObjectWithFile<Account>(path);
        ASSERT_TRUE(back) << c.value;
        // NaN is unequal even to itself, so EXPECT_EQ could not pass for it.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(back->ratio));
        else
            EXPECT_EQ(back->ratio, c.value);
    }
}

TEST(KeyedArchive, MissingCorruptOrWrongShapedFilesReadAsNothing) {
    const std::string path = archivePath("account.archive");
    struct Case {
        const char* name;
        // nullopt means that no file is written at all, while "" writes a file of zero bytes.
        std::optional<std::string> content;
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"garbage", "\x01\x02 not json"},
        {"truncated", R"({"kqx.keyedArchive":1,"root":{"record":{"UserId":{"str)"},
        {"foreign json", R"({"UserId":"1"})"},
        {"newer format", R"({"kqx.keyedArchive":2,"root":{"record":{}}})"},
        {"no root", R"({"kqx.keyedArchive":1})"},
        {"array root", R"({"kqx.keyedArchive":1,"root":{"array":[]}})"},
        {"text where a number goes",
         R"({"kqx.keyedArchive":1,"root":{"record":{"FansNum":{"string":"3"}}}})"},
        {"int64 too big for int32",
         R"({"kqx.keyedArchive":1,"root":{"record":{"FansNum":{"int64":9999999999}}}})"},
        {"untagged value", R"({"kqx.keyedArchive":1,"root":{"record":{"UserId":"1"}}})"},
        {"two tags", R"({"kqx.keyedArchive":1,"root":{"record":{"UserId":{"string":"1","int32":1}}}})"},
        {"bad element", R"({"kqx.keyedArchive":1,"root":{"record":{"history":{"array":[{"int32":1}]}}}})"},
        {"number as bool", R"({"kqx.keyedArchive":1,"root":{"record":{"visitor":{"int32":1}}}})"},
    };
    // From "text where a number goes" on, the document is well formed and a single field is wrong.
    // That is enough to lose the whole record: 9999999999 does not fit FansNum, whose largest
    // value is 2147483647, and it is neither clamped nor skipped.
    for (const auto& c : cases) {
        // Without this the "missing" case would find whatever an earlier test or case left at the
        // path.
        files::remove(path);
        if (c.content) ASSERT_TRUE(files::writeAtomically(path, *c.content));
        EXPECT_EQ(archive::unarchiveObjectWithFile<Account>(path).has_value(), false) << c.name;
    }
    // A record file read as an array, and an array file read as a record.
    ASSERT_TRUE(archive::archiveRootObject(Criteria{}, path));
    // The two kinds of root are not interchangeable, even for the same element type: a single
    // record is not read as a list of one.
    EXPECT_FALSE(archive::unarchiveRecords<Criteria>(path));
    ASSERT_TRUE(archive::archiveRecords(std::vector<Criteria>{{}}, path));
    EXPECT_FALSE(archive::unarchiveObjectWithFile<Criteria>(path));
}

TEST(KeyedArchive, IntegersReadIntoTheOtherWidthWhenTheyFit) {
    const std::string path = archivePath("widths.archive");
    // Each number carries another tag than its field would write: int64 for the 32-bit FansNum,
    // int32 for the 64-bit Wealth and for the double ratio. The value decides, so 12 fits. A key
    // that no field has is skipped without failing the record.
    ASSERT_TRUE(files::writeAtomically(
        path, R"({"kqx.keyedArchive":1,"root":{"record":{"FansNum":{"int64":12},"Wealth":{"int32":-4},
                  "ratio":{"int32":2},"unknownField":{"string":"ignored"}}}})"));
    std::optional<Account> back = archive::unarchiveObjectWithFile<Account>(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FansNum, 12);
    EXPECT_EQ(back->Wealth, -4);
    EXPECT_EQ(back->ratio, 2.0);
}

TEST(KeyedArchive, UnsignedAndNarrowIntegersReadBackAtTheirLimits) {
    // The largest uint64_t and 1 << 63 both lie above the signed 64-bit range, so a path through
    // int64_t would turn them negative. The second case covers zeros, the upper end of int16_t and
    // an empty list.
    const Counters cases[] = {
        {std::numeric_limits<uint64_t>::max(),
         std::numeric_limits<uint32_t>::max(),
         std::numeric_limits<int16_t>::min(),
         {uint64_t{1} << 63, 0}},
        {0, 0, std::numeric_limits<int16_t>::max(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const std::string path = archivePath("counters.archive");
        ASSERT_TRUE(archive::archiveRootObject(c, path));
        std::optional<Counters> back = archive::unarchiveObjectWithFile<Counters>(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->total, c.total);
        EXPECT_EQ(back->today, c.today);
        EXPECT_EQ(back->delta, c.delta);
        EXPECT_EQ(back->history, c.history);
        // The file's bytes, read separately, must decode the same way as the file itself.
        EXPECT_EQ(archive::unarchiveObjectFromData<Counters>(*files::read(path))->total, c.total);
    }
}

TEST(KeyedArchive, ADocumentNestedBeyondAnyRecordReadsAsNothing) {
    // Builds a valid record whose extra field holds depth arrays inside one another. Four
    // enclosing objects come on top, so withExtra(100) is 104 levels deep.
    const auto withExtra = [](size_t depth) {
        return R"({"kqx.keyedArchive":1,"root":{"record":{"UserId":{"string":"1"},"extra":{"json":)" +
               std::string(depth, '[') + std::string(depth, ']') + "}}}}";
    };
    const std::string path = archivePath("deep.archive");
    ASSERT_TRUE(files::writeAtomically(path, withExtra(100)));
    std::optional<Account> shallow = archive::unarchiveObjectWithFile<Account>(path);
    ASSERT_TRUE(shallow);
    EXPECT_EQ(shallow->UserId, "1");

    ASSERT_TRUE(files::writeAtomically(path, withExtra(200'000)));
    // The good UserId in the same document does not save it: too much nesting refuses the archive
    // as a whole.
    EXPECT_FALSE(archive::unarchiveObjectWithFile<Account>(path));
}

TEST(KeyedArchive, WritingWhereNoFolderIsFails) {
    // Archiving does not create the folders leading to the file; it reports failure through its
    // result.
    EXPECT_FALSE(archive::archiveRootObject(Criteria{}, files::join(paths::documents(), "no/such/file")));
}
