// The followed public services in letter sections, the row they share with the search, and the
// letter table under them; then the list of public-service conversations and the conversation
// screen. The screens read the client library signed in to the sandbox's messaging service on
// loopback, as the demo seeker.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXHanziFirstLetter.h"
#include "im/kit/services/VXPublicServiceChatListViewController.h"
#include "im/kit/services/VXPublicServiceChatViewController.h"
#include "im/kit/services/VXPublicServiceListViewCell.h"
#include "im/kit/services/VXPublicServiceListViewController.h"
#include "im/kit/services/VXPublicServiceSearchViewController.h"
#include "platform/base/Queue.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/AccountService.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/im/kit/services/PublicServiceScreensFixture.h"

namespace {

using ProfileList = VXPublicServiceListViewController::ProfileList;

std::shared_ptr<VXPublicServiceProfile> serviceNamed(std::optional<std::string> name) {
    auto profile = std::make_shared<VXPublicServiceProfile>();
    profile->name = std::move(name);
    return profile;
}

std::vector<std::string> candidateKeys() {
    std::vector<std::string> keys;
    for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
    keys.emplace_back("#");
    return keys;
}

// The sections as "key: name, name".
std::vector<std::string> sectionsOf(const VXPublicServiceListViewController::Sections& grouped) {
    std::vector<std::string> out;
    for (const auto& key : grouped.keys) {
        std::string line = key + ":";
        for (const auto& profile : grouped.sections.at(key)) line += " " + profile->name.value_or("?");
        out.push_back(line);
    }
    return out;
}

// --- The letter table

TEST(HanziFirstLetter, EveryIdeographHasALetterOtherThanIUAndV) {
    for (size_t i = 0; i + 1 < kHanziFirstLetterTableSize; ++i) {
        const char letter = hanziFirstLetterTable[i];
        ASSERT_TRUE(letter >= 'a' && letter <= 'z' && letter != 'i' && letter != 'u' && letter != 'v')
            << "U+" << std::hex << (0x4E00 + i) << " has " << static_cast<int>(letter);
    }
    EXPECT_EQ(hanziFirstLetterTable[kHanziFirstLetterTableSize - 1], 0);
}

TEST(HanziFirstLetter, TellingRowsAndUnitsOutsideTheTable) {
    struct Case {
        uint32_t unit;
        int8_t letter;
    };
    const std::vector<Case> cases = {
        // 一 丁 七 万 中 乐 国 字 曾 朝 汉 行 重 长 龥, the polyphonic ones with the table's letter.
        {0x4E00, 'y'},
        {0x4E01, 'd'},
        {0x4E03, 'q'},
        {0x4E07, 'w'},
        {0x4E2D, 'z'},
        {0x4E50, 'l'},
        {0x56FD, 'g'},
        {0x5B57, 'z'},
        {0x66FE, 'c'},
        {0x671D, 'c'},
        {0x6C49, 'h'},
        {0x884C, 'x'},
        {0x91CD, 'z'},
        {0x957F, 'z'},
        {0x9FA5, 'y'},
        // Ideographs ICU reads as nothing take the listed letter: 兙 瓱.
        {0x5159, 's'},
        {0x74F1, 'm'},
        // The entry after the ideographs.
        {0x9FA6, 0},
        // Outside: the low 8 bits as a signed character.
        {'a', 'a'},
        {'1', '1'},
        {'#', '#'},
        {0x0141, 'A'},
        {0x4DFF, -1},
        {0x9FA7, static_cast<int8_t>(0xA7)},
        {0x10000 + 'b', 'b'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(hanziFirstLetter(c.unit), c.letter);
    }
}

// --- Letters and sections

TEST(PublicServiceGrouping, NamesBecomeOneUpperCaseLetterPerUnit) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {"中国银行", "ZGYX"},
        {"abc宝", "ABCB"},
        {"3D打印", "3DDY"},
        {"", ""},
        {std::nullopt, std::nullopt},
        // A character outside the Basic Multilingual Plane is two units (D840 DC00): their low bytes,
        // the 0 shown as "#".
        {"𠀀a", "@#A"},
    };
    for (const auto& [name, letters] : cases) {
        SCOPED_TRACE(name.value_or("(none)"));
        EXPECT_EQ(VXPublicServiceListViewController::hanZiToPinYinWithString(name), letters);
    }
}

TEST(PublicServiceGrouping, SectionsByFirstLetterInListOrderWithTheOthersFirst) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> names;
        std::vector<std::string> sections;
    };
    const std::vector<Case> cases = {
        {"digits and punctuation to #, lower case to its upper-case letter",
         {"银饰工坊", "7天珠宝", "amber屋", "「金」店", "Amber阁", "#话题", "龥字号"},
         {"#: 7天珠宝 「金」店 #话题", "A: amber屋 Amber阁", "Y: 银饰工坊 龥字号"}},
        {"names without letters are in no section", {std::nullopt, "", "钻石学堂"}, {"Z: 钻石学堂"}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileList profiles;
        for (const auto& name : c.names) profiles.push_back(serviceNamed(name));
        const auto grouped =
            VXPublicServiceListViewController::sortedArrayWithPinYinDic(profiles, candidateKeys());
        ASSERT_TRUE(grouped.has_value());
        EXPECT_EQ(sectionsOf(*grouped), c.sections);
    }
    EXPECT_FALSE(VXPublicServiceListViewController::sortedArrayWithPinYinDic(std::nullopt, candidateKeys()));
}

// --- The row

TEST(PublicServiceListViewCell, EveryOccurrenceOfTheKeyIsGreenOverlappingOnesToo) {
    struct Case {
        std::string text, key;
        std::vector<bool> green;  // per UTF-16 unit
    };
    const std::vector<Case> cases = {
        {"中国银行银联", "银", {false, false, true, false, true, false}},
        {"aaab", "aa", {true, true, true, false}},
        {"银行", "金", {false, false}},
        {"Apple", "a", {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.key);
        VXPublicServiceListViewCell cell;
        cell.searchKey = c.key;
        cell.setName(c.text);
        const auto& shown = cell.nameLabel()->attributedText();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->string(), c.text);
        for (size_t i = 0; i < c.green.size(); ++i) {
            const auto* attributes = shown->attributesAt(i);
            const bool green =
                attributes && attributes->foregroundColor == VXPublicServiceListViewCell::searchKeyColor();
            EXPECT_EQ(green, c.green[i]) << "unit " << i;
        }
    }
}

// A row reused for a service without a name or an introduction shows none of the former's.
TEST(PublicServiceListViewCell, AnAbsentTextEmptiesItsLabel) {
    VXPublicServiceListViewCell cell;
    cell.setName(std::string("翡翠鉴赏"));
    cell.setDescription(std::string("翡翠的种水、颜色与雕工"));
    cell.setName(std::nullopt);
    cell.setDescription(std::nullopt);
    EXPECT_EQ(cell.nameLabel()->text(), "");
    EXPECT_EQ(cell.describeLabel()->text(), "");
}

// --- The screens, as the signed-in demo seeker

using publicservicetest::kTenServices;

class PublicServiceScreensTest : public publicservicetest::PublicServiceScreensFixture {
  protected:
    // A followed list on screen, its sections published.
    std::shared_ptr<VXPublicServiceListViewController> showList() {
        auto list = std::make_shared<VXPublicServiceListViewController>();
        showInNavigation(list);
        EXPECT_TRUE(kqx::testing::waitFor([&] { return !list->allKeys.empty() || list->friends.empty(); }));
        // An empty list publishes nothing to see: let its grouping land all the same.
        drainQueues();
        return list;
    }
    // What the table shows: "key: name, name" per section.
    static std::vector<std::string> shownSections(VXPublicServiceListViewController& list) {
        auto table = list.tableView();
        std::vector<std::string> out;
        for (int section = 0; section < table->numberOfSections(); ++section) {
            std::string line = list.tableViewTitleForHeaderInSection(*table, section).value_or("-") + ":";
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
                auto cell = std::dynamic_pointer_cast<VXPublicServiceListViewCell>(
                    list.tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(row, section)));
                line += " " + (cell ? cell->nameLabel()->text() : std::string("?"));
            }
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(PublicServiceScreensTest, TenFollowedServicesShowSectionsAndAnIndexNineNeither) {
    std::vector<std::string> ids;
    for (const auto& service : kTenServices) ids.push_back(service.id);
    ASSERT_NO_FATAL_FAILURE(signInFollowing(ids));
    auto list = showList();
    EXPECT_EQ(shownSections(*list),
              (std::vector<std::string>{"#: 3D打印坊 #珠宝话题", "A: Amber屋 amber工坊", "G: 工艺金饰",
                                        "L: 乐园首饰", "X: 行业快讯", "Z: 中华珠宝 长城金店 重庆银楼"}));
    EXPECT_EQ(list->tableView()->sectionIndexTitles(),
              (std::vector<std::string>{"#", "A", "G", "L", "X", "Z"}));
    EXPECT_FALSE(list->hideSectionHeader);
    EXPECT_EQ(list->title(), VXKitLocalizedString("PublicService"));

    // Unfollowed elsewhere: this screen keeps its rows; a new one has nine, without titles or index.
    auto unfollowed = std::make_shared<std::atomic<int>>(-1);
    client().unsubscribePublicService(
        8, "ps10", [unfollowed] { *unfollowed = 0; }, [unfollowed](int code) { *unfollowed = code; });
    ASSERT_TRUE(kqx::testing::waitFor([&] { return unfollowed->load() == 0; }));
    EXPECT_EQ(list->tableView()->numberOfSections(), 6);
    auto nine = showList();
    EXPECT_TRUE(nine->hideSectionHeader);
    EXPECT_EQ(shownSections(*nine),
              (std::vector<std::string>{"-: 3D打印坊 #珠宝话题", "-: Amber屋 amber工坊", "-: 工艺金饰",
                                        "-: 行业快讯", "-: 中华珠宝 长城金店 重庆银楼"}));
    EXPECT_TRUE(nine->tableView()->sectionIndexTitles().empty());
}

TEST_F(PublicServiceScreensTest, WithoutFollowedServicesThereAreNoSections) {
    signIn();
    auto list = showList();
    EXPECT_TRUE(list->friends.empty());
    EXPECT_TRUE(list->hideSectionHeader);
    EXPECT_EQ(list->tableView()->numberOfSections(), 0);
    EXPECT_TRUE(list->tableView()->sectionIndexTitles().empty());
}

TEST_F(PublicServiceScreensTest, ARowOpensItsServicesConversationAndRowsShowTheirOwnTexts) {
    ASSERT_NO_FATAL_FAILURE(signInFollowing({"ps01", "ps07", "ps10"}));
    auto list = showList();
    ASSERT_EQ(list->allKeys, (std::vector<std::string>{"L", "Z"}));
    // Every row shows its own introduction; 乐园首饰 has none.
    auto table = list->tableView();
    table->layoutIfNeeded();
    std::vector<std::string> introductions;
    for (const auto& cell : table->visibleCells()) {
        auto row = std::dynamic_pointer_cast<VXPublicServiceListViewCell>(cell);
        ASSERT_NE(row, nullptr);
        introductions.push_back(row->nameLabel()->text() + "|" + row->describeLabel()->text());
    }
    EXPECT_EQ(introductions,
              (std::vector<std::string>{"乐园首饰|", "中华珠宝|中华珠宝的介绍", "长城金店|长城金店的介绍"}));

    ASSERT_TRUE(driver_.selectRow(table, 1, 1));
    driver_.settle();
    auto chat = std::dynamic_pointer_cast<VXPublicServiceChatViewController>(nav_->topViewController());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->conversationType(), 8u);
    EXPECT_EQ(chat->targetId(), "ps07");
    EXPECT_EQ(chat->userName(), "长城金店");
    EXPECT_EQ(chat->title(), "长城金店");

    // The back button clears the screen and leaves it, in one step.
    chat->backButtonPressed();
    driver_.settle();
    EXPECT_TRUE(chat->isClear());
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
    EXPECT_EQ(nav_->topViewController(), list);
}

TEST_F(PublicServiceScreensTest, AListGoneBeforeItsGroupingLandsIsLeftAlone) {
    ASSERT_NO_FATAL_FAILURE(signInFollowing({"ps01", "ps02"}));
    std::weak_ptr<VXPublicServiceListViewController> gone;
    {
        auto list = std::make_shared<VXPublicServiceListViewController>();
        gone = list;
        list->view();
    }
    EXPECT_TRUE(gone.expired());
    drainQueues();
    EXPECT_TRUE(gone.expired());
}

// The kit's list of public-service conversations, inside a tab bar controller as a host puts it.
TEST_F(PublicServiceScreensTest, TheConversationListShowsPublicServicesAloneAndItsAddButtonSearches) {
    ASSERT_NO_FATAL_FAILURE(signInFollowing({"ps01", "ps11"}));
    ASSERT_TRUE(client().clearConversations({1, 2, 3, 4, 5, 6, 7, 8}));
    push(message("ps11", 7, "VX:TxtMsg", R"({"content":"今日金价"})"));
    push(message(clienttest::kPeer, 1, "VX:TxtMsg", R"({"content":"您好"})"));
    push(message("ps01", 8, "VX:TxtMsg", R"({"content":"新品上市"})"));

    auto list = std::make_shared<VXPublicServiceChatListViewController>();
    EXPECT_EQ(list->displayConversationTypeArray(), (std::vector<int>{7, 8}));
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({list});
    showInNavigation(tabs);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return list->conversationListDataSource.size() == 2; }));
    std::vector<std::string> targets;
    for (const auto& row : list->conversationListDataSource) targets.push_back(row->targetId.value_or(""));
    EXPECT_EQ(targets, (std::vector<std::string>{"ps01", "ps11"}));

    // The title and the add button stand on the tab bar controller's item, not the list's own.
    EXPECT_EQ(tabs->navigationItem().title, VXKitLocalizedString("OfficialAccounts"));
    EXPECT_TRUE(list->navigationItem().rightBarButtonItems.empty());
    auto addItem = tabs->navigationItem().rightBarButtonItem();
    ASSERT_NE(addItem, nullptr);
    auto add = std::dynamic_pointer_cast<ui::Button>(addItem->customView);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->frame().size, (ui::Size{19, 19}));

    // A row opens nothing.
    ASSERT_TRUE(driver_.selectRow(list->conversationListTableView, 0, 0));
    driver_.settle();
    EXPECT_EQ(nav_->viewControllers().size(), 1u);

    // Set in viewWillAppear, the button stands in the bar: a tap reaches it.
    ASSERT_TRUE(driver_.tap(add));
    driver_.settle();
    EXPECT_NE(std::dynamic_pointer_cast<VXPublicServiceSearchViewController>(nav_->topViewController()),
              nullptr);
}

}  // namespace
