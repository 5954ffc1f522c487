// The friends page, the user search and the friend request form against the demo backend on
// loopback: the service rows and their taps, the friends load on every appearance, the search
// page, the user search's pages and the request form's answers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Messaging/AddContactsFriendsTableViewController.h"
#include "Classes/Messaging/ApplyAddAsFriendViewController.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/FriendConversationViewController.h"
#include "Classes/Messaging/FriendListTableViewCell.h"
#include "Classes/Messaging/FriendListViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "Classes/Messaging/TabControlButton.h"
#include "Classes/Messaging/UserSeachViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {
namespace {

// The tests set the backend's answers, open a screen, drive it as a user would, and then compare
// what it shows with the requests the backend recorded. Answers for a screen's first load must be
// set before the screen is opened, since the opening helpers wait for that load to finish.
class FriendsTest : public AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerMessagingScenes();
        signInAsSeeker();
    }

    // Makes a screen by its storyboard identifier. A wrong identifier or type is recorded as a
    // failure and gives null, because a function that returns a value cannot use the fatal
    // assertions.
    template <class Screen>
    std::shared_ptr<Screen> scene(const std::string& identifier) {
        auto screen =
            std::dynamic_pointer_cast<Screen>(ui::Storyboard::storyboardWithName(kChatStoryboardName)
                                                  ->instantiateViewControllerWithIdentifier(identifier));
        EXPECT_NE(screen, nullptr) << identifier;
        return screen;
    }

    std::shared_ptr<FriendListViewController> showFriends() {
        auto page = show(scene<FriendListViewController>("FriendListViewController"));
        // The request is awaited first: until it has been made there may be no answer outstanding
        // to wait for.
        EXPECT_TRUE(waitForRequest("GetMyGoodFriend"));
        EXPECT_TRUE(allAnswersLanded());
        return page;
    }

    // Replaces the demo's friends with made-up ones, numbered from 880310 up; thirty of them end
    // at 880339. The rows start as an explicit array, so zero friends are sent as an empty list
    // and not as null.
    void listFriends(int howMany) {
        backend->handle("VexaroContacts", "GetMyGoodFriend", [howMany](const sandbox::BackendRequest&) {
            nlohmann::json rows = nlohmann::json::array();
            for (int i = 0; i < howMany; ++i)
                rows.push_back({{"FriendId", "8803" + std::to_string(10 + i)},
                                {"FriendName", "好友" + std::to_string(i)},
                                {"FriendHeadPath", ""}});
            return sandbox::envelope("1", "", rows);
        });
    }

    // Gives null when the top screen is of another type, which the tests also use to tell that a
    // screen has gone. A subclass of the asked type matches too.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        return std::dynamic_pointer_cast<Screen>(driver.navigationController()->topViewController());
    }

    // Coming back makes the screen below appear again, which may start a load, so the answers are
    // awaited before the caller reads anything.
    void back() {
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
        ASSERT_TRUE(allAnswersLanded());
    }

    // Types text into the field and presses return.
    bool search(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        // The tap gives the field the focus that the typing needs, and the newline typed after the
        // text stands for the return key. A step that fails ends the helper with false. The
        // answers are not awaited, which lets a test look at the screen before they land.
        if (!driver.tap(field) || !driver.clearText()) return false;
        if (!driver.typeText(text) || !driver.typeText("\n")) return false;
        driver.settle();
        return true;
    }

    // Copies the action's requests in the order they were recorded. The record is not cleared
    // between steps, so tests compare counts with an earlier count or read the last entry.
    std::vector<sandbox::BackendRequest> sent(const std::string& action) {
        std::vector<sandbox::BackendRequest> found;
        for (const auto& request : backend->requests())
            if (request.action == action) found.push_back(request);
        return found;
    }

    // Goes by way of the friends page, so each call loads the friends first and then the search's
    // own first page.
    std::shared_ptr<UserSeachViewController> openUserSearch() {
        auto page = showFriends();
        EXPECT_TRUE(driver.tap(page->rightBtn()));
        auto search = top<UserSeachViewController>();
        EXPECT_NE(search, nullptr);
        EXPECT_TRUE(allAnswersLanded());
        return search;
    }
};

TEST_F(FriendsTest, WithNoFriendsTheFourServiceRowsOpenTheirScreens) {
    // Set before the page opens, so that its first load already brings no friends.
    listFriends(0);
    auto page = showFriends();
    auto table = page->friendTableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(table->numberOfRowsInSection(1), 0);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 40);
    EXPECT_EQ(table->rectForHeaderInSection(0).size.height, 33);

    // The first three rows open the same customer service conversation and differ only in the
    // title. The fourth opens the contact matching screen, so it needs no title here.
    const struct {
        int row;
        const char* title;
        bool matching;
    } taps[] = {{0, "企业招聘", false}, {1, "广告业务", false}, {2, "客服帮助", false}, {3, "", true}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.row);
        ASSERT_TRUE(driver.selectRow(table, 0, t.row));
        if (t.matching) {
            auto matching = top<AddContactsFriendsTableViewController>();
            ASSERT_NE(matching, nullptr);
            EXPECT_FALSE(matching->hideMode());
        } else {
            auto conversation = top<VXConversationViewController>();
            ASSERT_NE(conversation, nullptr);
            // The cast would also accept a subclass, so the class name pins the plain conversation
            // screen.
            EXPECT_EQ(conversation->className(), "VXConversationViewController");
            EXPECT_EQ(conversation->conversationType(), 5u);
            EXPECT_EQ(conversation->targetId(), ChatDataSource::kAppCustomerServiceId);
            EXPECT_EQ(conversation->title(), t.title);
            EXPECT_EQ(conversation->userName(), t.title);
        }
        back();
    }
}

TEST_F(FriendsTest, EveryAppearanceReloadsAndOnlyAnAcceptedAnswerBringsFriends) {
    auto page = showFriends();
    const auto first = sent("GetMyGoodFriend");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(headerNames(first.front()),
              (std::vector<std::string>{"userId", "userPwd", "name", "operateType", "createDateTime",
                                        "pageIndex", "pageSize"}));
    EXPECT_EQ(first.front().valueOr("name"), "");
    // The page asks for its friends in one large page instead of paging through them.
    EXPECT_EQ(first.front().valueOr("pageSize"), "10000");
    auto table = page->friendTableView();
    ASSERT_EQ(table->numberOfRowsInSection(1), 3);
    // Reused cells: a service row centres its glyph, a friend's portrait fills its round.
    const std::pair<ui::IndexPath, ui::ContentMode> portraits[] = {
        {{0, 0}, ui::ContentMode::Center}, {{1, 0}, ui::ContentMode::ScaleAspectFill}};
    for (const auto& [path, mode] : portraits) {
        auto cell = std::dynamic_pointer_cast<FriendListTableViewCell>(table->cellForRowAtIndexPath(path));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->imgView()->contentMode(), mode) << path.section;
    }
    // The friends feed the caches the conversation cells read.
    EXPECT_EQ(ChatDataSource::shareInstance().cachedUser("238601").value_or(UserModel{}).FriendName, "王婷");

    // A friend's row opens the conversation; coming back reloads.
    ASSERT_TRUE(driver.selectRow(table, 1, 0));
    auto conversation = top<FriendConversationViewController>();
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->conversationType(), 1u);
    EXPECT_EQ(conversation->targetId(), "238601");
    EXPECT_EQ(conversation->title(), "王婷");
    back();
    // One load from opening the page and one from coming back to it.
    EXPECT_EQ(sent("GetMyGoodFriend").size(), 2u);

    // A refusal empties the friends under the service rows; an answer that does not come
    // changes nothing.
    answerAsDemo();
    // Pushing an empty screen and coming back makes the page appear again, and so load again,
    // under the answer just set. The three friends stay after the failure, which also gives the
    // refusal below something to clear.
    failToAnswer("VexaroContacts", "GetMyGoodFriend");
    push(std::make_shared<ui::ViewController>());
    back();
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    refuse("VexaroContacts", "GetMyGoodFriend", "拒绝");
    push(std::make_shared<ui::ViewController>());
    back();
    EXPECT_EQ(table->numberOfRowsInSection(1), 0);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
}

// Inside the chat tab the friends segment is a child screen: each appearance of the tab reloads it.
TEST_F(FriendsTest, TheChatTabsFriendsSegmentReloadsOnEachAppearance) {
    auto tab = show(std::make_shared<KQChatViewController>());
    ASSERT_TRUE(waitForRequest("GetMyGoodFriend"));
    ASSERT_TRUE(driver.tap(tab->tabBtns()[3]));
    ASSERT_TRUE(allAnswersLanded());
    // The tab may have loaded its friends more than once by now, so only the one request added by
    // coming back is checked.
    const auto before = sent("GetMyGoodFriend").size();
    push(std::make_shared<ui::ViewController>());
    back();
    EXPECT_EQ(sent("GetMyGoodFriend").size(), before + 1);
    // The segment's button and its child screen share the index 3.
    auto page = std::dynamic_pointer_cast<FriendListViewController>(tab->childViewControllers()[3]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->friends().size(), 3u);
    EXPECT_TRUE(driver.hasText("好友推荐"));
}

TEST_F(FriendsTest, ReturnOpensTheSearchPageWhichSendsTheName) {
    auto page = showFriends();
    ASSERT_TRUE(search(page->seachTextField(), "李"));
    auto found = top<FriendListViewController>();
    // The search page is of the same class as the page it was opened from, so only comparing the
    // objects shows that a new screen was pushed.
    ASSERT_NE(found, page);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->isSeachStatus);
    EXPECT_EQ(found->title(), "搜索好友");
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sent("GetMyGoodFriend").back().valueOr("name"), "李");
    EXPECT_EQ(found->friendTableView()->numberOfRowsInSection(0), 4);
    ASSERT_EQ(found->friends().size(), 1u);
    EXPECT_EQ(found->friends().front().value("FriendName", ""), "李志强");

    // On the search page return searches again in place.
    ASSERT_TRUE(search(found->seachTextField(), "王"));
    ASSERT_TRUE(allAnswersLanded());
    // The same object on top means that the second search reused the page and pushed no other.
    EXPECT_EQ(top<FriendListViewController>(), found);
    EXPECT_EQ(sent("GetMyGoodFriend").back().valueOr("name"), "王");
    ASSERT_EQ(found->friends().size(), 1u);
    EXPECT_EQ(found->friends().front().value("FriendId", ""), "238601");
}

TEST_F(FriendsTest, ScrollingEndsEditingOnEitherScreen) {
    // A long list gives the table enough rows to scroll by 200.
    listFriends(30);
    auto page = showFriends();
    ASSERT_TRUE(driver.tap(page->seachTextField()));
    ASSERT_TRUE(page->seachTextField()->isEditing());
    ASSERT_TRUE(driver.scroll(page->friendTableView(), 200));
    EXPECT_FALSE(page->seachTextField()->isEditing());

    answerAsDemo();
    ASSERT_TRUE(driver.tap(page->rightBtn()));
    auto search = top<UserSeachViewController>();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(driver.tap(search->userSeachTextField()));
    // The field must be editing beforehand, or the check after the scroll would pass without the
    // scroll having done anything.
    ASSERT_TRUE(search->userSeachTextField()->isEditing());
    ASSERT_TRUE(driver.scroll(search->tableView(), 200));
    EXPECT_FALSE(search->userSeachTextField()->isEditing());
}

TEST_F(FriendsTest, ThirtyTwoNonFriendsComeTenAPageThenTheSearchStops) {
    auto search = openUserSearch();
    // Opened with the field's text: every non-friend, page 1.
    EXPECT_EQ(sent("GetNoMyGoodFriend").back().valueOr("name"), "");
    // The rows held after each page: three full pages of ten, then the two that remain of 32.
    const size_t sizes[] = {10, 20, 30, 32};
    for (size_t page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        // Page 1 came with the opening, so the first round only checks it and the later three ask
        // for more.
        if (page) {
            search->loadMoreData();
            ASSERT_TRUE(allAnswersLanded());
        }
        EXPECT_EQ(search->seachResults().size(), sizes[page]);
        EXPECT_EQ(search->loadMorePage(), static_cast<int64_t>(page + 1));
        EXPECT_EQ(sent("GetNoMyGoodFriend").back().valueOr("pageIndex"), std::to_string(page + 1));
    }
    EXPECT_EQ(search->seachResultCountLab()->text(), "搜索结果(32)");
    EXPECT_EQ(search->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    // Once the footer says there is no more, a further load must send nothing, so the number of
    // requests stays as it was.
    const auto asked = sent("GetNoMyGoodFriend").size();
    search->loadMoreData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sent("GetNoMyGoodFriend").size(), asked);
    EXPECT_EQ(headerNames(sent("GetNoMyGoodFriend").back()),
              (std::vector<std::string>{"userId", "userPwd", "name", "operateType", "createDateTime",
                                        "pageIndex", "pageSize"}));

    // A part of a name finds those who hold it; a new search empties the list at once, before
    // its answer (held until the list has been read, however fast the machine answers).
    backend->holdAnswers([](const sandbox::BackendRequest& r) { return r.action == "GetNoMyGoodFriend"; });
    // The local variable named search hides the fixture's helper, hence the call through this.
    ASSERT_TRUE(this->search(search->userSeachTextField(), "文"));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    EXPECT_TRUE(search->seachResults().empty());
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // The search before had reached page 4; a new name must start over, or its first results would
    // be skipped.
    EXPECT_EQ(sent("GetNoMyGoodFriend").back().valueOr("pageIndex"), "1");
    EXPECT_EQ(search->seachResults().size(), 2u);
    EXPECT_EQ(search->seachResultCountLab()->text(), "搜索结果(2)");
    // Two results fit in the first page, so paging ends without a further request.
    EXPECT_EQ(search->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    auto cell =
        std::dynamic_pointer_cast<UserSeachTableViewCell>(search->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLab()->text(), "周文博 (880201)");
    EXPECT_EQ(cell->ID, "880201");
    ASSERT_TRUE(driver.selectRow(search->tableView(), 0, 0));
    auto details = top<PersonalDetailsPageViewController>();
    ASSERT_NE(details, nullptr);
    // The row passes on the bare user ID, although its label shows the name and the ID together.
    EXPECT_EQ(details->clientUserId, "880201");
    EXPECT_TRUE(details->isHiddenToolBar);
    back();

    // A new search starts again at page 1; a count of 0 ends paging at once.
    ASSERT_TRUE(this->search(search->userSeachTextField(), "没有这个人"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sent("GetNoMyGoodFriend").back().valueOr("pageIndex"), "1");
    EXPECT_TRUE(search->seachResults().empty());
    EXPECT_EQ(search->seachResultCountLab()->text(), "搜索结果(0)");
    EXPECT_EQ(search->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);
}

// A page that did not arrive is asked for again: the page number moves only with an answer.
TEST_F(FriendsTest, AUserSearchPageThatFailsIsAskedForAgain) {
    // Opened, every non-friend's first page.
    auto search = openUserSearch();
    // Set after the opening, so page 1 has landed and page 2 is the one that fails.
    failToAnswer("VexaroContacts", "GetNoMyGoodFriend");
    search->loadMoreData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sent("GetNoMyGoodFriend").back().valueOr("pageIndex"), "2");
    // Page 2 was asked for, yet the number still stands at 1 and the ten rows are kept. The next
    // load therefore asks for page 2 again and brings the list to 20, with no page left out.
    EXPECT_EQ(search->loadMorePage(), 1);
    EXPECT_EQ(search->seachResults().size(), 10u);
    answerAsDemo();
    search->loadMoreData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sent("GetNoMyGoodFriend").back().valueOr("pageIndex"), "2");
    EXPECT_EQ(search->seachResults().size(), 20u);
}

// A first page that did not come used to lay the kit's placeholder over the search: it shows
// nothing, and the next load asks for page 1.
TEST_F(FriendsTest, AnOfflineFirstUserSearchPageShowsNothing) {
    // Set before the opening, so the very first page is the one that does not come.
    failToAnswer("VexaroContacts", "GetNoMyGoodFriend");
    auto search = openUserSearch();
    ASSERT_NE(search, nullptr);
    // Shows that the page was really asked for; without that, the checks that nothing appears
    // would pass for a search that never ran.
    ASSERT_EQ(sent("GetNoMyGoodFriend").size(), 1u);
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    EXPECT_TRUE(driver.hudTexts().empty());
    EXPECT_TRUE(search->seachResults().empty());
    answerAsDemo();
    search->loadMoreData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sent("GetNoMyGoodFriend").back().valueOr("pageIndex"), "1");
    EXPECT_EQ(search->seachResults().size(), 10u);
}

TEST_F(FriendsTest, TheRequestFormSendsTheTextAsItStandsAndClosesAfterAnyAnswer) {
    // The refusal has three states: none lets the demo accept the request, a text refuses it with
    // that message, and an empty text makes the transport fail. An accepted and a refused request
    // both close the form; a failed one leaves it open.
    const struct {
        const char* what;
        const char* verification;
        std::optional<std::string> refusal;  // "" : the transport fails
        const char* hud;
        bool closes;
    } cases[] = {
        {"accepted, empty", "", std::nullopt, ApplyAddAsFriendViewController::kSentText, true},
        {"refused", "你好", std::string("好友申请已发出,请等待对方验证"), "好友申请已发出,请等待对方验证",
         true},
        {"no network", "你好", std::string(""), "获取数据失败，请检查您的网络设置", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the answer set by the case before, so the accepted case and each new opening
        // start from the demo's own.
        answerAsDemo();
        if (c.refusal && c.refusal->empty())
            failToAnswer("VexaroContacts", "AddGoodFriend");
        else if (c.refusal)
            refuse("VexaroContacts", "AddGoodFriend", *c.refusal);
        auto search = openUserSearch();
        ASSERT_TRUE(this->search(search->userSeachTextField(), "文"));
        ASSERT_TRUE(allAnswersLanded());
        // The search for "文" finds two users, and this takes the second of them. The form must
        // then carry the ID of that row.
        auto cell = std::dynamic_pointer_cast<UserSeachTableViewCell>(
            search->tableView()->cellForRowAtIndexPath({0, 1}));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(driver.tap(cell->addBtn()));
        auto form = top<ApplyAddAsFriendViewController>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ID, cell->ID);
        // An empty text begins with its terminating zero, so the first case types nothing and
        // sends the field untouched.
        if (*c.verification) {
            ASSERT_TRUE(driver.tap(form->verificationTextView()));
            ASSERT_TRUE(driver.typeText(c.verification));
        }
        // The cases share one record of requests, so each has to add exactly one to what was there
        // before.
        const auto before = sent("AddGoodFriend").size();
        ASSERT_TRUE(tap("applyBtn"));
        ASSERT_TRUE(waitForHud(c.hud));
        ASSERT_TRUE(allAnswersLanded());
        // The form may still be closing when its notice shows, so the screens settle before the
        // last check looks at the top one.
        driver.settle();
        const auto requests = sent("AddGoodFriend");
        ASSERT_EQ(requests.size(), before + 1);
        // The raw header is compared with the encrypted text, which shows that the words go out
        // unchanged and that an empty text is sent as well, encrypted like the others.
        EXPECT_EQ(rawHeader(requests.back(), "verification"), Des::encryp(c.verification));
        EXPECT_EQ(requests.back().valueOr("beAddedUserId"), cell->ID);
        // No form on top means that it closed, so the two sides must agree in each case.
        EXPECT_EQ(top<ApplyAddAsFriendViewController>() == nullptr, c.closes);
    }
}

}  // namespace
}  // namespace kqx::testing
