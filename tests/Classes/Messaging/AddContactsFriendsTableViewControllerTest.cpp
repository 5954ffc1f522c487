// The address-book matching against the demo backend on loopback, with address books written
// as vCard files: which numbers leave the device, the pages of matches, and the two modes'
// pushes and failures.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Messaging/AddContactsFriendsTableViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/device/AddressBook.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/SettingsOverride.h"

namespace kqx::testing {
namespace {

// Builds one vCard, with the family name before the given name and CRLF line ends as the format
// asks. Each number gets its own TEL line exactly as written, so blanks, dashes and stars are left
// for the matching to clean. Either name may be empty, and cards can be joined to make a whole
// address book.
std::string card(const std::string& last, const std::string& first, const std::vector<std::string>& numbers) {
    std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";" + first + ";;;\r\n";
    for (const auto& number : numbers) text += "TEL;TYPE=CELL:" + number + "\r\n";
    return text + "END:VCARD\r\n";
}

// Gives each test a signed-in seeker and two ways into the matching screen. openNormal pushes the
// screen, which then sends its match; loadContactsFriends starts the match first and lets the
// screen push itself once an answer is accepted. Call addressBook before either, since the file
// and the access are settings that the screen meets when it starts.
class ContactsMatchingTest : public AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // fresh() finds the screen by its storyboard name, so the scenes must be registered first.
        registerMessagingScenes();
        signInAsSeeker();
        auto account = KQAccountTool::account();
        // The matching leaves out the account's own number, so the account needs one before the
        // screen opens.
        account->Phone = kSeekerPhone;
        KQAccountTool::saveAccount(*account);
    }

    // The address book holds these cards (nullopt: the demo one) and access is as given; the
    // backend roots stay.
    void addressBook(const std::optional<std::string>& cards, const std::string& access = "granted") {
        // The new override takes the place of the earlier one as a whole, so the roots have to be
        // named again.
        nlohmann::json values{{"backend.centerRoot", backend->root(sandbox::Service::Center)},
                              {"backend.communityRoot", backend->root(sandbox::Service::Community)},
                              {"backend.homeRoot", backend->root(sandbox::Service::Home)},
                              {"backend.contactsRoot", backend->root(sandbox::Service::Contacts)},
                              {"device.addressBookAccess", access}};
        if (cards) {
            const std::string path = base::files::join(base::paths::home(), "contacts.vcf");
            EXPECT_TRUE(base::files::writeAtomically(path, *cards));
            values["device.addressBookFile"] = path;
        }
        // The earlier override is undone before the next one is made, so the two never overlap.
        settings_.reset();
        settings_.emplace(values);
    }

    // Each call makes a new controller, so no matches or page number carry over from an earlier
    // one. A scene of another class would come back as null.
    std::shared_ptr<AddContactsFriendsTableViewController> fresh() {
        return std::dynamic_pointer_cast<AddContactsFriendsTableViewController>(
            ui::Storyboard::storyboardWithName(kChatStoryboardName)
                ->instantiateViewControllerWithIdentifier("AddContactsFriendsTableViewController"));
    }

    // Normal mode: pushed above a plain root, as the friends page pushes it.
    std::shared_ptr<AddContactsFriendsTableViewController> openNormal() {
        show(std::make_shared<ui::ViewController>());
        auto matching = push(fresh());
        // On return the first page has landed. EXPECT is used because an ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(waitForRequest("SyncMobilePhoneNumbers"));
        EXPECT_TRUE(allAnswersLanded());
        return matching;
    }

    // Gives the match requests recorded so far in the order they came, so front() is the first
    // page asked for and back() the latest.
    std::vector<sandbox::BackendRequest> matches() {
        std::vector<sandbox::BackendRequest> found;
        for (const auto& request : backend->requests())
            if (request.action == "SyncMobilePhoneNumbers") found.push_back(request);
        return found;
    }

    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }

    // Empty until addressBook is called; when the fixture is destroyed, the last override goes
    // with it.
    std::optional<SettingsOverride> settings_;
};

TEST_F(ContactsMatchingTest, OnlyCleanedMobileNumbersOfTheFirstThreeLeaveTheDevice) {
    // kept maps each cleaned number to its contact's name. In the first case "86 139 0013 9002"
    // loses its blanks and the 86 and becomes 13900139002. "0755-1234-567" also has eleven digits
    // once the dashes go, but is no mobile number. The fourth number would pass, yet lies beyond
    // the first three of its card.
    const struct {
        const char* what;
        std::string cards;
        std::string access;
        std::map<std::string, std::string> kept;
    } cases[] = {
        {"four numbers: +86 keeps its plus, 86 with blanks goes, a fixed line, a fourth never looked at",
         card("何", "四号", {"+8613900139001", "86 139 0013 9002", "0755-1234-567", "13900139003"}),
         "granted",
         {{"13900139002", "何四号"}}},
        {"last and first name, a first name alone, the later name of a repeated number",
         card("张", "三", {"138-0013-9004"}) + card("", "Alice", {"139*0013*9005"}) +
             card("旧", "名", {"13900139006"}) + card("新", "名", {"139 0013 9006"}),
         "granted",
         {{"13800139004", "张三"}, {"13900139005", "Alice"}, {"13900139006", "新名"}}},
        {"the own number stays",
         card("林", "晓雨", {"138 0013 8000", "13900139007"}),
         "granted",
         {{"13900139007", "林晓雨"}}},
        {"access refused: nothing read", card("张", "三", {"13900139008"}), "denied", {}},
        {"a file that does not parse", "BEGIN:VCARD\r\nN:张;三\r\nTEL:13900139009\r\n", "granted", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests from the case before would satisfy the wait in openNormal and spoil the count
        // of one.
        backend->clearRequests();
        addressBook(c.cards, c.access);
        auto matching = openNormal();
        EXPECT_EQ(matching->contactsDictionary(), c.kept);
        const auto sent = matches();
        // One request goes out even when no number was kept, as with refused access.
        ASSERT_EQ(sent.size(), 1u);
        std::string numbers;
        // The map runs through its keys in ascending order, so the request must list the numbers
        // sorted and joined by commas, whatever their order in the cards.
        for (const auto& [number, name] : c.kept) numbers += (numbers.empty() ? "" : ",") + number;
        EXPECT_EQ(rawHeader(sent.front(), "strPhone"), Des::encryp(numbers));
        EXPECT_EQ(headerNames(sent.front()),
                  (std::vector<std::string>{"userId", "userPwd", "strPhone", "operateType", "createDateTime",
                                            "pageIndex", "pageSize"}));
        // Names never leave the device.
        for (const auto& header : headerNames(sent.front()))
            for (const auto& [number, name] : c.kept)
                EXPECT_EQ(sent.front().valueOr(header).find(name), std::string::npos) << header;
    }
}

TEST_F(ContactsMatchingTest, AccessAnsweredLaterLetsTheMatchGoOnWhileTheScreenRuns) {
    // Undetermined access makes the screen ask, so the match has to wait for the person's answer.
    addressBook(card("张", "三", {"13900139000"}), "undetermined");
    show(std::make_shared<ui::ViewController>());
    auto matching = push(fresh());
    EXPECT_TRUE(device::AddressBook::isAccessPromptShowing());
    EXPECT_TRUE(driver.hasText(AddContactsFriendsTableViewController::kBusyText));
    // The main loop runs on while the person decides; nothing goes before the answer.
    driver.settle(1);
    EXPECT_TRUE(matches().empty());
    ASSERT_TRUE(device::AddressBook::answerAccessRequest(true));
    // Nothing but the answer to the prompt has happened since the last check, so that answer is
    // what sent the match.
    ASSERT_TRUE(waitForRequest("SyncMobilePhoneNumbers"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(rawHeader(matches().front(), "strPhone"), Des::encryp("13900139000"));
    EXPECT_EQ(matching->seachResults().size(), 1u);
    EXPECT_FALSE(driver.hasText(AddContactsFriendsTableViewController::kBusyText));
}

// A big address book goes whole in one header, and no number is written to the log on the way.
TEST_F(ContactsMatchingTest, TwoThousandNumbersGoInOneMatchAndNoneIsLogged) {
    std::string cards;
    // These are 1999 different numbers, 15010000000 to 15010001998; with the manager's card they
    // make 2000. They must differ, because a repeated number would take up one entry.
    for (int i = 0; i < 1999; ++i)
        cards += card("客户", std::to_string(i), {"150 " + std::to_string(10000000 + i)});
    cards += card("金", "经理", {"139-0013-9000"});
    addressBook(cards);
    ::testing::internal::CaptureStderr();
    auto matching = openNormal();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(matching->contactsDictionary().size(), 2000u);
    ASSERT_EQ(matches().size(), 1u);
    // Comparing with the screen's own number text shows that the long header arrived uncut.
    EXPECT_EQ(rawHeader(matches().front(), "strPhone"), Des::encryp(matching->seachText()));
    // Of the 2000 numbers just the manager's belongs to a user.
    ASSERT_EQ(matching->seachResults().size(), 1u);
    EXPECT_EQ(matching->seachResults().front()->UserId, "561207");
    // The last entry looks for a number as the card writes it, before its blank is removed.
    for (const char* number : {"15010000000", "13900139000", "150 1000"})
        EXPECT_EQ(logged.find(number), std::string::npos);
}

// The demo address book matches 23 users: pages 1, 2 and 3, then nothing more is asked.
TEST_F(ContactsMatchingTest, TwentyThreeMatchesTakeThreePages) {
    addressBook(std::nullopt);
    auto matching = openNormal();
    // Running totals, not page sizes: pages of ten leave 3 for the third.
    const size_t sizes[] = {10, 20, 23};
    for (size_t page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // The first page came with openNormal, so loading starts with the second turn.
        if (page) {
            matching->loadMoreData();
            ASSERT_TRUE(allAnswersLanded());
        }
        EXPECT_EQ(matching->seachResults().size(), sizes[page]);
        // The backend counts pages from 1 and the loop from 0.
        EXPECT_EQ(matches().back().valueOr("pageIndex"), std::to_string(page + 1));
        // Every page carries the whole number list.
        EXPECT_EQ(matches().back().valueOr("strPhone"), matches().front().valueOr("strPhone"));
    }
    EXPECT_EQ(matching->count(), 23);
    EXPECT_EQ(matching->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    // With the footer at NoMoreData a further pull sends nothing, so the count of requests stays
    // at 3.
    matching->loadMoreData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(matches().size(), 3u);

    // The company's row, with the name its address-book card gives the number.
    const auto& rows = matching->seachResults();
    const auto company =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row->UserId == "561207"; });
    // The iterator is used from here on, so a missing row has to end the test.
    ASSERT_NE(company, rows.end());
    const int row = static_cast<int>(company - rows.begin());
    // A table has cells for the rows in view, so the row is scrolled in and settled before its
    // cell is asked for.
    matching->tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
    driver.settle();
    auto cell = std::dynamic_pointer_cast<UserSeachTableViewCell>(
        matching->tableView()->cellForRowAtIndexPath({0, row}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLab()->text(), (*company)->UserName + " (13900139000)");
    // This name comes from the address book on the device, looked up by the matched number; the
    // user name above comes with the match.
    EXPECT_EQ(cell->infoLab()->text(), "通讯录名称 : 金经理");
    EXPECT_EQ(cell->ID, "561207");
    ASSERT_TRUE(driver.selectRow(matching->tableView(), 0, row));
    auto details = std::dynamic_pointer_cast<PersonalDetailsPageViewController>(top());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->clientUserId, "561207");
    // Opened from a match, the details page is told to hide its tool bar.
    EXPECT_TRUE(details->isHiddenToolBar);
}

// In the window, the mouse wheel turned on at the list's end is the pull that loads the next
// page, as a drag past the end is.
TEST_F(ContactsMatchingTest, TheWheelTurnedOnAtTheEndLoadsTheNextPage) {
    addressBook(std::nullopt);
    auto matching = openNormal();
    ASSERT_EQ(matching->seachResults().size(), 10u);
    auto table = matching->tableView();
    // The wheel is turned at a point of the window, so the table's middle is converted from its
    // own coordinates.
    const ui::Rect shown = table->convertRectToView(table->bounds(), nullptr);
    const ui::Point over{shown.midX(), shown.midY()};
    // The loop stops once a second match has been sent; 60 turns are the limit in case none comes.
    // Answers land between the turns, so each turn meets a list at rest.
    for (int turn = 0; turn < 60 && matches().size() < 2; ++turn) {
        driver.turnWheel(over, -1);
        ASSERT_TRUE(allAnswersLanded());
    }
    EXPECT_EQ(matches().back().valueOr("pageIndex"), "2");
    EXPECT_EQ(matching->seachResults().size(), 20u);
}

// A page refused or lost is asked for again: the page number moves only with an accepted answer.
TEST_F(ContactsMatchingTest, AFailedSecondPageIsAskedForAgain) {
    addressBook(std::nullopt);
    show(std::make_shared<ui::ViewController>());
    auto matching = fresh();
    matching->loadContactsFriends(driver.navigationController()->topViewController());
    // The screen pushes itself when the first page is accepted, so from here on page 1 counts as
    // loaded.
    ASSERT_TRUE(waitFor([&] { return top() == matching; }));
    ASSERT_TRUE(allAnswersLanded());
    // The first turn has the backend refuse, the second has the request fail; both must leave the
    // page number alone.
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        if (refused)
            refuse("HomeContacts", "SyncMobilePhoneNumbers", "稍后再试");
        else
            failToAnswer("HomeContacts", "SyncMobilePhoneNumbers");
        matching->loadMoreData();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(matches().back().valueOr("pageIndex"), "2");
        // The next request asks for this number plus one. Had it moved to 2 on the failure, the
        // retry would ask for page 3 and ten matches would be lost.
        EXPECT_EQ(matching->loadMorePage(), 1);
        // Hidden mode once shown: silent, and the screen stays.
        EXPECT_TRUE(driver.hudTexts().empty());
        // Two seconds are longer than the 1.5 s after which normal mode closes, so a screen that
        // closed itself would be noticed.
        driver.settle(2);
        EXPECT_EQ(top(), matching);
        // The demo answers come back before the next failure is set up, and before the last retry,
        // which has to succeed.
        answerAsDemo();
    }
    matching->loadMoreData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(matches().back().valueOr("pageIndex"), "2");
    EXPECT_EQ(matching->seachResults().size(), 20u);
}

TEST_F(ContactsMatchingTest, HiddenModePushesItselfOnTheFirstAcceptedAnswerOnly) {
    // An accepted answer pushes the screen even when it brings no matches; a refusal and a lost
    // request do not.
    const struct {
        const char* what;
        std::optional<std::string> refusal;  // "" : the transport fails
        bool noMatches;
        bool pushed;
    } cases[] = {
        {"matches", std::nullopt, false, true},
        {"no matches", std::nullopt, true, true},
        {"refused", std::string("稍后再试"), false, false},
        {"no network", std::string(""), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The refusal or failure of an earlier case must not reach this one.
        answerAsDemo();
        // No value selects the demo address book with its 23 matches, while this single number
        // belongs to no user.
        addressBook(c.noMatches ? card("王", "师傅", {"15012345678"}) : std::optional<std::string>());
        // An empty text is tested first, since it stands for a failed transport and not for a
        // refusal without words.
        if (c.refusal && c.refusal->empty())
            failToAnswer("HomeContacts", "SyncMobilePhoneNumbers");
        else if (c.refusal)
            refuse("HomeContacts", "SyncMobilePhoneNumbers", *c.refusal);
        auto chatTab = show(std::make_shared<ui::ViewController>());
        auto matching = fresh();
        // The requests of earlier cases are still recorded, so this case waits for one more than
        // there were.
        const auto before = matches().size();
        matching->loadContactsFriends(chatTab);
        EXPECT_TRUE(matching->hideMode());
        // Right after the call the chat tab is still on top: the push waits for the answer.
        EXPECT_EQ(top(), chatTab);
        ASSERT_TRUE(waitFor([&] { return matches().size() == before + 1; }));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(top() == matching, c.pushed);
        EXPECT_TRUE(driver.hudTexts().empty());
        if (!c.pushed) continue;
        EXPECT_EQ(matching->seachResults().size(), c.noMatches ? 0u : 10u);
        if (c.noMatches) continue;
        // A second accepted answer adds ten rows but must not push the screen again, so the stack
        // keeps its depth.
        const auto stack = driver.navigationStack().size();
        matching->loadMoreData();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(matching->seachResults().size(), 20u);
        EXPECT_EQ(driver.navigationStack().size(), stack);
    }
}

// Normal mode shows why the match failed and closes 1.5 s later. The match leaves only once
// access is given (an answer to the prompt holds for the rest of the test, hence one case per
// test), so that its answer lands while the clock stands still and the delay counts from the
// failure text.
class ContactsMatchingFailureTest : public ContactsMatchingTest,
                                    public ::testing::WithParamInterface<bool> {};

TEST_P(ContactsMatchingFailureTest, NormalModeSaysWhyItFailedAndClosesAfterOneAndAHalfSeconds) {
    const bool refused = GetParam();
    // A refusal is shown in the backend's own words, a lost request with the screen's fixed text.
    const std::string text = refused ? "号码过多" : AddContactsFriendsTableViewController::kSyncFailed;
    addressBook(std::nullopt, "undetermined");
    // The failure is set up before access is given, because the answer to the prompt sends the
    // match.
    if (refused)
        refuse("HomeContacts", "SyncMobilePhoneNumbers", text);
    else
        failToAnswer("HomeContacts", "SyncMobilePhoneNumbers");
    show(std::make_shared<ui::ViewController>());
    auto matching = push(fresh());
    ASSERT_TRUE(device::AddressBook::answerAccessRequest(true));
    ASSERT_TRUE(waitForHud(text));
    EXPECT_FALSE(driver.hasText(AddContactsFriendsTableViewController::kBusyText));
    // At 1.4 s the screen must still be there; 0.6 s more makes 2.0 s, past the 1.5 s and with
    // time for the pop.
    driver.settle(1.4);
    EXPECT_EQ(top(), matching);
    driver.settle(0.6);
    EXPECT_NE(top(), matching);
}

// Bool() runs the test with false and with true; the generator gives the two runs readable names.
INSTANTIATE_TEST_SUITE_P(RefusedOrNoNetwork, ContactsMatchingFailureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Refused" : "NoNetwork";
                         });

}  // namespace
}  // namespace kqx::testing
