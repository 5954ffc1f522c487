// The group list, the search for groups to join and the join request form against the demo
// backend on loopback: the list and the caches it fills, the search's pages, its last row and
// every match at once, and the form's answers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Messaging/ApplyToJoinGroupViewController.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "Classes/Messaging/GroupListViewController.h"
#include "Classes/Messaging/GroupSeachTableViewCell.h"
#include "Classes/Messaging/GroupSeachViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "im/client/VXGroup.h"
#include "im/kit/core/VXGroupCache.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "tests/Classes/Messaging/MessagingScreensFixture.h"

namespace kqx::testing {
namespace {

// Drives three screens that lead to one another: the list, the search opened from its text field,
// and the join form opened from a found group. Tests set the backend's answers first and then open
// a screen, because showing the list or the search sends its first request.
class GroupsTest : public MessagingScreensTest {
  protected:
    void SetUp() override {
        MessagingScreensTest::SetUp();
        signInAsSeeker();
    }

    std::shared_ptr<GroupListViewController> showGroups() {
        auto list = std::dynamic_pointer_cast<GroupListViewController>(
            ui::Storyboard::storyboardWithName(kChatStoryboardName)
                ->instantiateViewControllerWithIdentifier("GroupListViewController"));
        EXPECT_NE(list, nullptr);
        show(list);
        // The request is awaited before the answers: until it has left there may be nothing
        // outstanding to wait for.
        EXPECT_TRUE(waitForRequest("GetMyChatGroup"));
        EXPECT_TRUE(allAnswersLanded());
        return list;
    }

    // The group search opened from the list with the list's field holding text.
    std::shared_ptr<GroupSeachViewController> openSearch(const std::string& text) {
        // Goes through a newly shown list each time, so each call also sends one GetMyChatGroup
        // request. A test that makes that request fail should expect this helper to report it.
        auto list = showGroups();
        EXPECT_TRUE(search(list->seachTextField(), text));
        auto found = top<GroupSeachViewController>();
        EXPECT_NE(found, nullptr);
        return found;
    }

    // Matches of a search answered by page, each answer stamped with its own timeFlag.
    void answerMatches(int total) {
        // Serves any page of a made-up result, so the same handler answers both the paged requests
        // and the one for all matches. It replaces the demo's answer until another one is set.
        backend->handle("VexaroContacts", "GetMyNoJoinChatGroup",
                        [this, total](const sandbox::BackendRequest& r) {
                            const int index = std::stoi(r.valueOr("pageIndex", "1"));
                            const int size = std::stoi(r.valueOr("pageSize", "10"));
                            nlohmann::json rows = nlohmann::json::array();
                            // Pages count from 1. With a total of 25 and a size of 10, page 3 runs
                            // from 20 and stops at 24, giving five rows; page 1 with a size of 25
                            // gives all of them, and a page past the end gives an empty array.
                            for (int i = (index - 1) * size; i < total && i < index * size; ++i)
                                rows.push_back({{"GroupId", std::to_string(810000 + i)},
                                                {"GroupName", "黄金群" + std::to_string(i)},
                                                {"Info", "介绍"},
                                                {"GroupHeadPath", ""}});
                            auto answer = sandbox::envelope("1", "", rows);
                            // The count is the number of all matches and not of the rows in this
                            // answer; the screen uses it to tell whether more can be loaded.
                            answer["count"] = std::to_string(total);
                            // Each answer gets the next second, 10:00:01 for the first, so a test
                            // can tell from a stored time which answer it came from. The digit is
                            // appended after a zero, which keeps the time well formed for up to
                            // nine answers.
                            answer["timeFlag"] = "2026-12-15 10:00:0" + std::to_string(++stamps_);
                            return answer;
                        });
    }

    // The row after the matches is a foot row of its own, so it is the table's last one even when
    // nothing was found. If another kind of cell comes back, the text returned makes the failure
    // easy to read.
    std::string footText(const std::shared_ptr<GroupSeachViewController>& search) {
        auto table = search->seachResultTableView();
        const int last = table->numberOfRowsInSection(0) - 1;
        // The last row lies below the shown ones: it is asked of the screen as the table would.
        auto foot = std::dynamic_pointer_cast<SeachResultFootCell>(
            search->tableViewCellForRowAtIndexPath(*table, {0, last}));
        return foot ? foot->TextLab()->text() : std::string("(no foot row)");
    }

    // A tap on the last row, as the table reports it (scrolling there would load the next page).
    void tapFoot(const std::shared_ptr<GroupSeachViewController>& search) {
        auto table = search->seachResultTableView();
        search->tableViewDidSelectRowAtIndexPath(*table, {0, table->numberOfRowsInSection(0) - 1});
        driver.settle();
    }

    // Also usable when the screen has nothing more to ask: then no request leaves and the wait
    // ends. Callers compare the requests to see which of the two happened.
    void loadMore(const std::shared_ptr<GroupSeachViewController>& search) {
        search->loadMoreData();
        ASSERT_TRUE(allAnswersLanded());
    }

    // Counts the answers given by answerMatches within one test. It goes on counting if the
    // handler is set again.
    int stamps_ = 0;
};

TEST_F(GroupsTest, AnAcceptedLoadFillsTheRowsAndBothCachesARefusedOneKeepsThem) {
    // Stale entries, which the load replaces.
    GroupModel stale;
    // Each cache gets an outdated entry for a different group: this one a wrong purview in the
    // app's records, the one below an old name in the kit's cache. A load that only added missing
    // groups would leave both in place.
    stale.GroupId = "800002";
    stale.GroupName = "旧名";
    stale.Purview = "0";
    ChatDataSource::shareInstance().setGroup(stale);
    VXGroupCache::shareInstace().insertOrUpdateGroup(
        std::make_shared<VXGroup>(VXGroup::initWithGroupId("800001", "旧名", "")), "800001");
    auto list = showGroups();
    const auto first = sent("GetMyChatGroup");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(headerNames(first.front()),
              (std::vector<std::string>{"userId", "userPwd", "operateType", "createDateTime", "pageIndex",
                                        "pageSize"}));
    // The list asks for a single large page, unlike the search, which loads ten at a time.
    EXPECT_EQ(first.front().valueOr("pageSize"), "10000");
    EXPECT_EQ(first.front().valueOr("operateType"), "more");

    auto table = list->groupTableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto cell = std::dynamic_pointer_cast<GroupListTableViewCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLab()->text(), "翡翠鉴赏小组");
    EXPECT_EQ(cell->memberCountLab()->text(), "2/50");
    // Shows that the stale "0" was replaced. An entry that is missing yields an empty model, so
    // the check fails instead of throwing.
    EXPECT_EQ(ChatDataSource::shareInstance().cachedGroup("800002").value_or(GroupModel{}).Purview, "100");
    // Polled, since the kit's cache may be filled later than the rows are.
    ASSERT_TRUE(waitFor([] {
        auto group = VXGroupCache::shareInstace().getGroupByGroupId("800001");
        return group && group->groupName == "珠宝设计交流群";
    }));

    // A row opens the group's conversation with the user's standing as it came.
    const struct {
        int row;
        const char* id;
        const char* purview;
    } rows[] = {{0, "800001", "0"}, {1, "800002", "100"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_TRUE(driver.selectRow(table, 0, r.row));
        auto conversation = top<GroupConversationViewController>();
        ASSERT_NE(conversation, nullptr);
        EXPECT_EQ(conversation->conversationType(), 3u);
        EXPECT_EQ(conversation->targetId(), r.id);
        EXPECT_EQ(conversation->title(), conversation->userName());
        EXPECT_EQ(conversation->purview(), std::optional<std::string>(r.purview));
        back();
    }
    // One load from showing the list and one from each of the two returns from a conversation make
    // three.
    EXPECT_EQ(sent("GetMyChatGroup").size(), 3u) << "every appearance reloads";

    // Neither a refusal nor a load that does not arrive touches the rows or the caches.
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        if (refused)
            refuse("VexaroContacts", "GetMyChatGroup", "请稍后再试");
        else
            failToAnswer("VexaroContacts", "GetMyChatGroup");
        // Counted first, because earlier loads are still in the record: the wait has to be for one
        // request more than there were.
        const auto before = sent("GetMyChatGroup").size();
        table->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(waitForRequest("GetMyChatGroup", before + 1));
        ASSERT_TRUE(allAnswersLanded());
        driver.settle();
        EXPECT_EQ(list->groups().size(), 2u);
        EXPECT_EQ(table->numberOfRowsInSection(0), 2);
        // The header has to stop after a bad load too, or the list would appear to be loading for
        // good.
        EXPECT_FALSE(table->refreshHeader()->isRefreshing());
        EXPECT_TRUE(ChatDataSource::shareInstance().cachedGroup("800001").has_value());
    }
}

// Inside the chat tab the search starts from the group segment's text.
// 翡翠鉴赏小组 showed a blank disc in the list: a group without a picture shows the group
// placeholder, in the list and among the groups found.
TEST_F(GroupsTest, AGroupWithoutAPictureShowsTheGroupPlaceholder) {
    // The cells are compared with this image by pointer, so named has to return the same object
    // for the same name.
    const auto placeholder = ui::Image::named(KQLoadeRemoteImage::kDefaultGroupPortrait);
    auto list = showGroups();
    auto cell = std::dynamic_pointer_cast<GroupListTableViewCell>(
        list->groupTableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->nameLab()->text(), "翡翠鉴赏小组");
    // The image is final only once no load is running; before that a placeholder could be there
    // merely for the time being.
    ASSERT_TRUE(waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
    EXPECT_EQ(cell->imgView()->image(), placeholder);

    // A single match with an empty GroupHeadPath. It is set before openSearch, which sends the
    // first search request.
    answerMatches(1);
    auto found = openSearch("黄金");
    ASSERT_TRUE(allAnswersLanded());
    auto row = std::dynamic_pointer_cast<GroupSeachTableViewCell>(
        found->tableViewCellForRowAtIndexPath(*found->seachResultTableView(), {0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->imgView()->image(), placeholder);
}

TEST_F(GroupsTest, TheSearchStartsWithTheListsTextAnEmptyOneSendsAnEmptyName) {
    // The total comes from the service and the rows from the first page. For "黄金" that is 10 rows
    // of 25, so the foot offers all matches; with 0 of 0 it says there are no more.
    const struct {
        const char* text;
        size_t shown;
        const char* total;
    } cases[] = {{"", 10, "27"}, {"黄金", 10, "25"}, {"没有这个群", 0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto tab = show(std::make_shared<KQChatViewController>());
        ASSERT_TRUE(driver.tap(tab->tabBtns()[1]));
        ASSERT_TRUE(waitForRequest("GetMyChatGroup"));
        std::shared_ptr<GroupListViewController> list;
        // In the chat tab the list is a child of the tab's controller and not a screen on the
        // stack, so it is looked up by type among the children.
        for (const auto& child : tab->childViewControllers())
            if (auto found = std::dynamic_pointer_cast<GroupListViewController>(child)) list = found;
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(allAnswersLanded());
        const auto before = sent("GetMyNoJoinChatGroup").size();
        ASSERT_TRUE(search(list->seachTextField(), c.text));
        auto found = top<GroupSeachViewController>();
        ASSERT_NE(found, nullptr);
        // Starting the search ends editing in the list's field.
        EXPECT_FALSE(list->seachTextField()->isEditing());
        EXPECT_EQ(found->groupSeachTextField()->text(), c.text);
        const auto requests = sent("GetMyNoJoinChatGroup");
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(headerNames(requests.back()),
                  (std::vector<std::string>{"userId", "userPwd", "groupName", "operateType", "createDateTime",
                                            "pageIndex", "pageSize"}));
        // Names travel encrypted, so the raw header is compared with the encrypted text. Elsewhere
        // valueOr gives the readable value. An empty text is encrypted and sent like any other.
        EXPECT_EQ(rawHeader(requests.back(), "groupName"), Des::encryp(c.text));
        EXPECT_EQ(requests.back().valueOr("pageSize"), "10");
        EXPECT_EQ(found->seachResults().size(), c.shown);
        EXPECT_EQ(found->seachResultCountLab()->text(), std::string("搜索结果(") + c.total + ")");
        EXPECT_EQ(footText(found),
                  c.shown ? GroupSeachViewController::kAllText : GroupSeachViewController::kNoMoreText);
        // The user already belongs to this group, and the search is for groups still to be joined.
        for (const auto& group : found->seachResults()) EXPECT_NE(group->GroupId, "800001");
    }
}

TEST_F(GroupsTest, FurtherPagesGoOnFromTheFirstPagesTimeUntilTheCountIsReached) {
    answerMatches(25);
    auto found = openSearch("黄金");
    EXPECT_EQ(found->creatDateTime(), "2026-12-15 10:00:01");
    // Running totals and not page sizes: 25 matches come as 10, 10 and 5, and each page is added
    // to the rows before it.
    const size_t sizes[] = {10, 20, 25};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // Page 1 has already been loaded by opening the search.
        if (page > 1) loadMore(found);
        EXPECT_EQ(found->seachResults().size(), sizes[page - 1]);
        EXPECT_EQ(found->loadMorePage(), page);
        const auto asked = sent("GetMyNoJoinChatGroup").back();
        EXPECT_EQ(asked.valueOr("pageIndex"), std::to_string(page));
        // The first request has no time to send. Later ones repeat the time of the first answer,
        // although the second answer brought 10:00:02, so that all pages belong to the same
        // moment.
        EXPECT_EQ(asked.valueOr("createDateTime"), page == 1 ? "" : "2026-12-15 10:00:01");
        EXPECT_EQ(asked.valueOr("groupName"), "黄金");
        EXPECT_EQ(footText(found), page < 3 ? "查看全部" : "没有更多了");
    }
    // With 25 of 25 shown the footer is closed, and the calls below must not send a request
    // either.
    EXPECT_EQ(found->seachResultTableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    const auto asked = sent("GetMyNoJoinChatGroup").size();
    loadMore(found);
    EXPECT_EQ(sent("GetMyNoJoinChatGroup").size(), asked) << "nothing more to ask";
    // Tapping the last row when every match shows asks nothing either.
    tapFoot(found);
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sent("GetMyNoJoinChatGroup").size(), asked);

    auto table = found->seachResultTableView();
    auto cell = std::dynamic_pointer_cast<GroupSeachTableViewCell>(
        found->tableViewCellForRowAtIndexPath(*table, {0, 0}));
    ASSERT_NE(cell, nullptr);
    // The label adds the group's number to the name, which tells apart groups named alike. The
    // cell keeps the bare number for the join form.
    EXPECT_EQ(cell->nameLab()->text(), "黄金群0 (810000)");
    EXPECT_EQ(cell->ID, "810000");
}

TEST_F(GroupsTest, SeeingAllAfterTwoPagesAsksEveryMatchAsPageOne) {
    // Two pages first, so that 20 rows are there when all matches are asked for. The answer has to
    // replace them: appending would give 45 rows.
    answerMatches(25);
    auto found = openSearch("黄金");
    loadMore(found);
    ASSERT_EQ(found->seachResults().size(), 20u);
    tapFoot(found);
    ASSERT_TRUE(allAnswersLanded());
    const auto all = sent("GetMyNoJoinChatGroup").back();
    EXPECT_EQ(all.valueOr("pageIndex"), "1");
    // The size asked for is the total from the last answer, so one page holds everything.
    EXPECT_EQ(all.valueOr("pageSize"), "25");
    EXPECT_EQ(all.valueOr("createDateTime"), "");
    EXPECT_EQ(found->seachResults().size(), 25u);
    EXPECT_EQ(found->seachResults().back()->GroupId, "810024");
    EXPECT_EQ(found->loadMorePage(), 1);
    // The answers were stamped 1 for page one, 2 for page two and 3 for this one. As it counts as
    // a new first page, its time replaces the stored one and the page number goes back to 1.
    EXPECT_EQ(found->creatDateTime(), "2026-12-15 10:00:03");
    EXPECT_EQ(footText(found), "没有更多了");
    EXPECT_EQ(found->seachResultTableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);
}

// A page that does not arrive changes nothing and is asked for again.
TEST_F(GroupsTest, ASearchPageThatFailsIsAskedForAgain) {
    auto found = openSearch("黄金");
    // Set after the search has opened, so the first page is there and only what follows fails.
    failToAnswer("VexaroContacts", "GetMyNoJoinChatGroup");
    loadMore(found);
    EXPECT_EQ(sent("GetMyNoJoinChatGroup").back().valueOr("pageIndex"), "2");
    // The page number moves on only with an accepted answer. Had it moved here, the retry below
    // would ask for page 3 and ten matches would be skipped.
    EXPECT_EQ(found->loadMorePage(), 1);
    EXPECT_EQ(found->seachResults().size(), 10u);
    // Nor does an all-matches request that does not arrive.
    tapFoot(found);
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(found->seachResults().size(), 10u);
    EXPECT_EQ(footText(found), "查看全部");
    answerAsDemo();
    loadMore(found);
    EXPECT_EQ(sent("GetMyNoJoinChatGroup").back().valueOr("pageIndex"), "2");
    EXPECT_EQ(found->seachResults().size(), 20u);
}

// A first page that did not come used to lay the kit's placeholder over the search: it changes
// nothing and shows nothing, and the next load asks for page 1.
TEST_F(GroupsTest, AnOfflineFirstSearchPageShowsNothing) {
    // Only the search's own method fails; the list the search is opened from still loads.
    failToAnswer("VexaroContacts", "GetMyNoJoinChatGroup");
    auto found = openSearch("黄金");
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(allAnswersLanded());
    // The failed page is not asked for again by itself; the next request comes from the load
    // below.
    ASSERT_EQ(sent("GetMyNoJoinChatGroup").size(), 1u);
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    EXPECT_TRUE(driver.hudTexts().empty());
    EXPECT_TRUE(found->seachResults().empty());
    answerMatches(25);
    loadMore(found);
    EXPECT_EQ(sent("GetMyNoJoinChatGroup").back().valueOr("pageIndex"), "1");
    EXPECT_EQ(found->seachResults().size(), 10u);
}

TEST_F(GroupsTest, TheJoinFormSendsTheTextAsItStandsAndClosesAfterAnyAnswer) {
    // The refusal has three states: nullopt leaves the demo's answer, a text is a refusal with
    // that reason, and an empty string makes the transport fail. Any answer from the service
    // closes the form, a refusal included, while without one the form stays open.
    const struct {
        const char* what;
        const char* verification;
        std::optional<std::string> refusal;  // "" : the transport fails
        const char* hud;
        bool closes;
    } cases[] = {
        {"accepted, empty", "", std::nullopt, "申请已发出", true},
        {"refused", "我是做黄金批发的", std::string("已申请加入该群,请等待群主验证"),
         "已申请加入该群,请等待群主验证", true},
        {"no network", "你好", std::string(""), "获取数据失败，请检查您的网络设置", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the failure or refusal of the previous case before the search is opened again.
        answerAsDemo();
        if (c.refusal && c.refusal->empty())
            failToAnswer("VexaroContacts", "JoinVexaroGroup");
        else if (c.refusal)
            refuse("VexaroContacts", "JoinVexaroGroup", *c.refusal);
        auto found = openSearch("黄金");
        ASSERT_NE(found, nullptr);
        auto cell = std::dynamic_pointer_cast<GroupSeachTableViewCell>(
            found->seachResultTableView()->cellForRowAtIndexPath({0, 1}));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(driver.tap(cell->addBtn()));
        auto form = top<ApplyToJoinGroupViewController>();
        ASSERT_NE(form, nullptr);
        // The form gets the number of the tapped cell's group, which is also what the request must
        // carry below.
        EXPECT_EQ(form->GroupId, cell->ID);
        EXPECT_EQ(form->title(), "申请加群");
        // The empty case leaves the field untouched, so whatever the form shows as a hint must not
        // be sent as text.
        if (*c.verification) {
            ASSERT_TRUE(driver.tap(form->verificationTextView()));
            ASSERT_TRUE(driver.typeText(c.verification));
        }
        const auto before = sent("JoinVexaroGroup").size();
        ASSERT_TRUE(tap("applyBtn"));
        // The notice is awaited before the screens settle, as it belongs to the form's answer and
        // may be gone later.
        ASSERT_TRUE(waitForHud(c.hud));
        ASSERT_TRUE(allAnswersLanded());
        driver.settle();
        const auto requests = sent("JoinVexaroGroup");
        // Exactly one more than before, so a single tap sends a single request, also when the
        // transport fails.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(headerNames(requests.back()),
                  (std::vector<std::string>{"userId", "userPwd", "groupId", "verification"}));
        EXPECT_EQ(rawHeader(requests.back(), "verification"), Des::encryp(c.verification));
        EXPECT_EQ(requests.back().valueOr("groupId"), cell->ID);
        // The lookup yields null when another kind of screen is on top, so null here means that
        // the form has closed.
        EXPECT_EQ(top<ApplyToJoinGroupViewController>() == nullptr, c.closes);
    }
}

}  // namespace
}  // namespace kqx::testing
