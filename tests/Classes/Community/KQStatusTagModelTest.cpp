// Status tags: the merge of forced, own and stored order, masks and the chooser's result.
#include "Classes/Community/KQStatusTagModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/base/UserDefaults.h"

namespace {

// ID and TagId get the same decimal text. The tests use powers of two, so that each tag has its
// own bit when masks are built from the ids.
KQStatusTagModel statusTag(const std::string& id, const std::string& name, bool forced = false) {
    KQStatusTagModel tag;
    tag.ID = id;
    tag.TagId = id;
    tag.TagName = name;
    tag.IsForceDisplay = forced ? "1" : "0";
    return tag;
}

std::vector<std::string> tagIdsOf(const std::vector<KQStatusTagModel>& tags) {
    std::vector<std::string> ids;
    for (const auto& tag : tags) ids.push_back(tag.TagId);
    return ids;
}

TEST(KQStatusTagModelTest, ForcedTagsLeadAndTheUsersTagsFollowTheStoredOrder) {
    const std::vector<KQStatusTagModel> forced = {statusTag("1", "热门", true),
                                                  statusTag("32", "官方", true)};
    const std::vector<KQStatusTagModel> mine = {statusTag("2", "珠宝资讯"), statusTag("4", "招聘求职"),
                                                statusTag("8", "设计灵感")};
    // In the fourth case 32 and 1 are forced and already lead, and 64 matches no tag. That leaves
    // 4 and 8 from the stored order, and 2, which was not stored, goes to the end: 1, 32, 4, 8, 2.
    const struct {
        const char* name;
        std::vector<std::string> stored;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing stored: the service's order", {}, {"1", "32", "2", "4", "8"}},
        {"the stored order", {"8", "2", "4"}, {"1", "32", "8", "2", "4"}},
        {"a tag new to the user comes last", {"8", "4"}, {"1", "32", "8", "4", "2"}},
        {"forced and lost ids are dropped", {"32", "64", "4", "1", "8"}, {"1", "32", "4", "8", "2"}},
        {"lost ids side by side are all dropped", {"64", "128", "2"}, {"1", "32", "2", "4", "8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tagIdsOf(KQStatusTagModel::merged(forced, mine, c.stored)), c.expected);
    }
    // A stored id alone makes no tag; it only orders tags that were passed in.
    EXPECT_TRUE(KQStatusTagModel::merged({}, {}, {"2"}).empty());
}

TEST(KQStatusTagModelTest, RecordsMapByNameAndTheOrderIsKeptPerUser) {
    // The second record has numbers where the others have strings, and both forms must map. The
    // third element is no object and is skipped, so four elements give three tags.
    const auto tags = KQStatusTagModel::fromRecords(nlohmann::json::parse(R"([
        {"ID": "1", "TagId": "1", "TagName": "热门", "ImgPath": "", "IsForceDisplay": "1"},
        {"ID": "2", "TagId": 2, "TagName": "珠宝资讯", "IsForceDisplay": 0},
        "not a tag",
        {"ID": "3", "TagId": "x", "TagName": "坏标签", "IsForceDisplay": "0"}])"));
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_TRUE(tags[0].isForced());
    EXPECT_EQ(tags[1].TagId, "2");
    EXPECT_FALSE(tags[1].isForced());
    // An id that is not a number still gives a tag, but its mask is 0 and so it adds nothing to a
    // combined mask.
    EXPECT_EQ(tags[2].mask(), 0);
    // The masks combine as 1 | 2 | 0 = 3. With false as second argument the forced tag 1 is left
    // out and 2 remains.
    EXPECT_EQ(KQStatusTagModel::maskOf(tags), 3);
    EXPECT_EQ(KQStatusTagModel::maskOf(tags, false), 2);

    const std::string user = "tag-order-user";
    EXPECT_TRUE(KQStatusTagModel::storedOrder(user).empty());
    KQStatusTagModel::storeOrder(
        user, {statusTag("1", "热门", true), statusTag("8", "设计灵感"), statusTag("2", "珠宝资讯")});
    // Forced tag 1 is not stored, since merging puts forced tags first whatever the stored order
    // says.
    EXPECT_EQ(KQStatusTagModel::storedOrder(user), (std::vector<std::string>{"8", "2"}));
    // A stored value of another shape reads as no order.
    base::UserDefaults::suite(user)->setObject(nlohmann::json{{"8", 1}}, KQStatusTagModel::kOrderKey);
    EXPECT_TRUE(KQStatusTagModel::storedOrder(user).empty());
    // Defaults can outlast the test, and the check for an empty order above needs a clean start on
    // the next run.
    base::UserDefaults::suite(user)->removeObjectForKey(KQStatusTagModel::kOrderKey);
}

TEST(KQStatusTagModelTest, TheChoiceNamesTheSelectedTagsInListOrderAndDropsUnknownBits) {
    std::vector<KQStatusTagModel> tags = {statusTag("1", "热门", true), statusTag("2", "珠宝资讯"),
                                          statusTag("4", "招聘求职"), statusTag("8", "设计灵感")};
    const struct {
        int64_t preselected;
        int64_t mask;
        const char* names;
    } cases[] = {
        {0, 0, ""},
        {8 | 2, 10, "珠宝资讯/设计灵感"},
        {1 | 64 | 128, 1, "热门"},
        {-1, 15, "热门/珠宝资讯/招聘求职/设计灵感"},
    };
    // The cases share one list, so each selection must also clear the marks of the one before:
    // after mask 10, the third case must give 1 and not 11.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preselected);
        // Bits without a tag fall away: 1 | 64 | 128 leaves 1, and -1, with all its bits set,
        // leaves 1 + 2 + 4 + 8 = 15. Names follow the list, so 8 | 2 names tag 2 first.
        KQStatusTagModel::select(tags, c.preselected);
        const auto choice = KQStatusTagModel::choiceOf(tags);
        EXPECT_EQ(choice.mask, c.mask);
        EXPECT_EQ(choice.names, c.names);
    }
}

}  // namespace
