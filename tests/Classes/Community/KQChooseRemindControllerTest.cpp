/*
 * Drives the screen for choosing persons and companies to remind, against a scripted backend that
 * answers one action with either list, depending on the userType asked for. The fixture hands the
 * screen its preselected ids and a confirm callback, pushes it and waits for both lists; the tests
 * then tap rows, switch the segment and read the count on the confirm button. That count starts
 * from the preselection, stops at ten and spans both lists. Confirming passes the chosen users to
 * the callback, or back into the repost screen's slots. The last tests measure the row layout.
 */
#include "Classes/Community/KQChooseRemindController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/Community/KQChooseRemindCell.h"
#include "Classes/Community/KQZhuanFaController.h"
#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;

// Eight persons (300101 to 300108) and four companies (561207, 561301 to 561303): more than
// ten to choose from, so that the limit shows.
nlohmann::json remindFriends(const std::string& userType) {
    nlohmann::json users = nlohmann::json::array();
    // Any type but "0" gets the companies. The answer keeps this order, so the row numbers in the
    // tests are indexes into these lists: person row 4 is 300105 and company row 0 is 561207.
    const std::vector<std::string> ids =
        userType == "0" ? std::vector<std::string>{"300101", "300102", "300103", "300104",
                                                   "300105", "300106", "300107", "300108"}
                        : std::vector<std::string>{"561207", "561301", "561302", "561303"};
    // The id goes out as a number, while the screen takes its preselection as strings. The picture
    // path stays empty for everyone, which the portrait alignment test depends on.
    for (const auto& id : ids)
        users.push_back({{"fansId", std::stoll(id)},
                         {"userName", "用户" + id},
                         {"userHeadPath", ""},
                         {"signature", "签名" + id},
                         {"userType", userType}});
    return users;
}

// Each test gets a fresh fixture from gtest, so the counter and the list below start empty. They
// are filled by the callback that open() installs; tests that build the chooser themselves leave
// them untouched.
class KQChooseRemindControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        // An empty bottom screen gives the chooser something to return to when confirming pops it.
        show(std::make_shared<ui::ViewController>());
        // One handler serves both lists, since their requests share the action and differ in
        // userType. A test that needs other answers puts its own in place for the same action
        // before it pushes a chooser.
        backend->handleRaw(
            kCommunity, KQChooseRemindController::kAction, [this](const sandbox::BackendRequest& request) {
                return sandbox::RawAnswer{200, backend->encodeAnswer(sandbox::envelope(
                                                   "1", "", remindFriends(request.valueOr("userType"))))};
            });
    }

    // 300102 is mentioned already; 999999 is in neither list.
    std::shared_ptr<KQChooseRemindController> open(std::vector<std::string> preselected = {"300102",
                                                                                           "999999"}) {
        auto chooser = std::make_shared<KQChooseRemindController>();
        // The preselection and the callback are set before the push, so that they are in place
        // when the lists arrive.
        chooser->setSelectedArr(std::move(preselected));
        chooser->setRefreshBlock([this](const std::vector<KQRemindFansModel>& users) {
            ++confirms;
            // The list holds the latest confirmation only, while the counter adds them up;
            // together they tell a repeated callback from a single one.
            chosen.clear();
            for (const auto& user : users) chosen.push_back(user.fansId);
        });
        push(chooser);
        // One request goes out for each list. Waiting for both to arrive, and then for their
        // answers to land, means rows and count have settled before a test taps anything.
        EXPECT_TRUE(waitForRequest(KQChooseRemindController::kAction, 2));
        EXPECT_TRUE(allAnswersLanded());
        return chooser;
    }
    std::string confirmTitle(const std::shared_ptr<KQChooseRemindController>& chooser) {
        return titleOf(chooser->rightNavBtn.lock());
    }
    // Returns whether the tap reached a row, not whether the row ended up chosen: the tap on an
    // eleventh user returns true as well, though the choice is undone. Tapping a chosen row
    // unchooses it.
    bool tapRow(const std::shared_ptr<KQChooseRemindController>& chooser, int row) {
        const bool tapped = driver.selectRow(chooser->tableView.lock(), 0, row);
        driver.settle();
        return tapped;
    }
    // Index 1 is the companies, 0 the persons. The index is set first because changeSegment is
    // handed the control itself; calling it directly spares the helper from relying on the setter
    // to report the change.
    void showCompanies(const std::shared_ptr<KQChooseRemindController>& chooser) {
        chooser->segment.lock()->setSelectedSegmentIndex(1);
        chooser->changeSegment(*chooser->segment.lock());
        driver.settle();
    }
    // Looks at the list on display, so the same row number means another user after a switch of
    // segment. A row without a cell gives false too.
    bool checked(const std::shared_ptr<KQChooseRemindController>& chooser, int row) {
        auto cell = std::dynamic_pointer_cast<KQChooseRemindCell>(
            chooser->tableView.lock()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
        return cell && cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark;
    }

    int confirms = 0;
    std::vector<int64_t> chosen;
};

}  // namespace

TEST_F(KQChooseRemindControllerTest, LoadsPersonsAndCompaniesAndCountsThePreselectionFoundOrNot) {
    auto chooser = open();
    EXPECT_EQ(chooser->title(), "提醒谁看");
    // The two requests may reach the backend in either order, so their types are collected and
    // sorted before they are compared.
    std::vector<std::string> types;
    for (const auto& request : backend->requests()) {
        if (request.action != KQChooseRemindController::kAction) continue;
        types.push_back(request.valueOr("userType"));
        EXPECT_EQ(request.valueOr("dynamicOwnerUserId"), kSeekerId);
        EXPECT_EQ(request.valueOr("operateType"), "more");
        EXPECT_EQ(request.valueOr("createDateTime"), "");
        EXPECT_EQ(request.valueOr("pageIndex"), "1");
        EXPECT_EQ(request.valueOr("pageSize"), "5000");
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(chooser->tableView.lock()->numberOfRowsInSection(0), 8);
    // Two are counted although only 300102 has a row: 999999 takes up one of the ten places
    // without being in either list.
    EXPECT_EQ(confirmTitle(chooser), "确定(2/10)");
    // Row 1 is 300102, the second person, and is checked through the preselection alone; row 0,
    // 300101, was not preselected.
    EXPECT_TRUE(checked(chooser, 1));
    EXPECT_FALSE(checked(chooser, 0));
    showCompanies(chooser);
    EXPECT_EQ(chooser->tableView.lock()->numberOfRowsInSection(0), 4);
}

// Row 1 is left out of the taps because 300102 is chosen already and a tap would unchoose it. The
// sum is 2 + 6 + 2 = 10, and the limit holds across both lists, not for each one.
TEST_F(KQChooseRemindControllerTest, TheEleventhChoiceIsUndoneAtOnce) {
    auto chooser = open();
    // 2 counted already; six more persons and two companies make ten.
    for (int row : {0, 2, 3, 4, 5, 6}) ASSERT_TRUE(tapRow(chooser, row));
    showCompanies(chooser);
    for (int row : {0, 1}) ASSERT_TRUE(tapRow(chooser, row));
    EXPECT_EQ(confirmTitle(chooser), "确定(10/10)");
    // 561302 would be the eleventh. The tap itself goes through, but the title, the count and the
    // missing check mark all have to agree that nothing was added.
    ASSERT_TRUE(tapRow(chooser, 2));
    EXPECT_EQ(confirmTitle(chooser), "确定(10/10)");
    EXPECT_EQ(chooser->selectedCount(), 10);
    EXPECT_FALSE(checked(chooser, 2));
    // Unchoosing frees a place again.
    ASSERT_TRUE(tapRow(chooser, 0));
    EXPECT_EQ(confirmTitle(chooser), "确定(9/10)");
}

TEST_F(KQChooseRemindControllerTest, ConfirmGivesPersonsBeforeCompaniesAndLeavesOutIdsFoundNowhere) {
    auto chooser = open();
    showCompanies(chooser);
    // The company is chosen before the person so that the order of tapping differs from the
    // expected order of the result.
    ASSERT_TRUE(tapRow(chooser, 0));  // 561207 first
    chooser->segment.lock()->setSelectedSegmentIndex(0);
    chooser->changeSegment(*chooser->segment.lock());
    ASSERT_TRUE(tapRow(chooser, 4));  // then 300105
    ASSERT_TRUE(driver.tap(chooser->rightNavBtn.lock()));
    driver.settle();
    EXPECT_EQ(confirms, 1);
    // The count stood at four, yet three users come out: 999999 matches no loaded user, so there
    // is nothing to hand over for it. 300102 is included without having been tapped.
    EXPECT_EQ(chosen, (std::vector<int64_t>{300102, 300105, 561207}));
    // Confirming also pops the chooser, which leaves the empty bottom screen alone on the stack.
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
}

// Mentions travel from the repost screen's slots into the chooser and back.
TEST_F(KQChooseRemindControllerTest, TheRepostSlotsArePreselectedAndRefilledEmptyingTheRest) {
    auto repost = std::make_shared<KQZhuanFaController>();
    repost->setModel(status({}));
    push(repost);
    // Two persons and a company, so that the preselection has to be matched against both lists.
    repost->setMentions({{.fansId = 300101}, {.fansId = 300103}, {.fansId = 561207}});
    ASSERT_TRUE(driver.tap(repost->iconBtn[0]));
    ASSERT_TRUE(waitForRequest(KQChooseRemindController::kAction, 2));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    auto chooser = std::dynamic_pointer_cast<KQChooseRemindController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(titleOf(chooser->rightNavBtn.lock()), "确定(3/10)");
    ASSERT_TRUE(tapRow(chooser, 0));  // 300101 unchosen
    ASSERT_TRUE(driver.tap(chooser->rightNavBtn.lock()));
    driver.settle();
    // With 300101 gone, the two ids left move up into the first slots, and the third slot is reset
    // to tag 0. Without that reset, 561207 would still be in its old slot and be listed twice.
    EXPECT_EQ(StatusUtil::beRemindUserId(repost->iconBtn), "300103,561207");
    EXPECT_EQ(repost->iconBtn[2]->tag(), 0);

    // Nothing chosen empties every slot.
    ASSERT_TRUE(driver.tap(repost->iconBtn[0]));
    // The number is a total since the start of the test: two requests from the first opening and
    // two from this one. Waiting for two would succeed at once.
    ASSERT_TRUE(waitForRequest(KQChooseRemindController::kAction, 4));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    chooser = std::dynamic_pointer_cast<KQChooseRemindController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(chooser, nullptr);
    // Person row 2 is 300103 and company row 0 is 561207, the two mentions that were kept, so
    // these taps take the count from two to zero.
    ASSERT_TRUE(tapRow(chooser, 2));
    showCompanies(chooser);
    ASSERT_TRUE(tapRow(chooser, 0));
    EXPECT_EQ(titleOf(chooser->rightNavBtn.lock()), "确定(0/10)");
    ASSERT_TRUE(driver.tap(chooser->rightNavBtn.lock()));
    driver.settle();
    EXPECT_EQ(StatusUtil::beRemindUserId(repost->iconBtn), "");
}

TEST_F(KQChooseRemindControllerTest, ARefusedListStaysEmptyAndNoNetworkShowsThePlaceholder) {
    for (const auto& c : kqx::testing::communityAnswers()) {
        if (c.answer == CommunityAnswer::Accepted) continue;
        SCOPED_TRACE(c.name);
        // This takes the place of the fixture's handler for the action, so both lists get the same
        // answer in this round.
        script(kCommunity, KQChooseRemindController::kAction, c.answer);
        auto chooser = open();
        EXPECT_TRUE(chooser->dataArrP().empty());
        EXPECT_TRUE(chooser->dataArrC().empty());
        bool placeholder = false;
        for (const auto& view : chooser->view()->subviews())
            placeholder |= view->className() == "NoNetWorkView";
        // The placeholder belongs to the unreachable backend alone. A refusal leaves both lists
        // empty without it, and its text does not appear in a HUD either.
        EXPECT_EQ(placeholder, c.answer == CommunityAnswer::NoNetwork);
        EXPECT_FALSE(hudShows(kRefusal));
        // Takes the chooser off again, so that the next answer is tried on a newly pushed one.
        popScreen();
    }
}

// The companies may answer after persons were chosen: the count shown stays the one chosen,
// not the preselection's again.
TEST_F(KQChooseRemindControllerTest, AListLandingAfterChoicesKeepsTheirCount) {
    // Holds back the companies' answer until the test lets it go. The flag is written and read
    // under the mutex, and it keeps an opening that comes before the wait from being lost.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    // Shared with the handler, which stays registered with the backend and may outlast this
    // function's own variables.
    auto gate = std::make_shared<Gate>();
    backend->handleRaw(kCommunity, KQChooseRemindController::kAction,
                       [this, gate](const sandbox::BackendRequest& request) {
                           const std::string type = request.valueOr("userType");
                           if (type == "1") {
                               std::unique_lock lock(gate->mutex);
                               // The time limit keeps a test that fails before opening the gate
                               // from blocking the answering thread for good.
                               gate->opened.wait_for(lock, std::chrono::seconds(int(kqx::testing::kCrossThreadLimit)),
                                                     [&] { return gate->open; });
                           }
                           return sandbox::RawAnswer{200, backend->encodeAnswer(sandbox::envelope(
                                                              "1", "", remindFriends(type)))};
                       });
    // open() is no use here: it waits until all answers have landed, and the companies' answer is
    // still held.
    auto chooser = std::make_shared<KQChooseRemindController>();
    chooser->setSelectedArr({"300102"});
    push(chooser);
    // Eight rows mean that the persons are in. Each try settles the driver briefly, so that the
    // answer can be taken up while the test waits.
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0.05);
        return chooser->tableView.lock()->numberOfRowsInSection(0) == 8;
    }));
    // 300101 and 300103 join the preselected 300102, which makes three. Counting the preselection
    // afresh when the companies land would bring the title back to 1/10.
    for (int row : {0, 2}) ASSERT_TRUE(tapRow(chooser, row));
    EXPECT_EQ(confirmTitle(chooser), "确定(3/10)");
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(confirmTitle(chooser), "确定(3/10)");
    EXPECT_EQ(chooser->selectedCount(), 3);
}

// Portraits come at the size they were fetched: a whole one used to spread over two rows and
// hide the next row's name.
TEST_F(KQChooseRemindControllerTest, PortraitsAreCirclesInsideTheirRows) {
    auto chooser = open();
    auto table = chooser->tableView.lock();
    // Two neighbouring rows, since a portrait that is too tall shows as one row reaching into the
    // next.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().height(), KQChooseRemindCell::kRowHeight);
        // Setting a large image by hand stands for a fetched portrait. The layout is then forced,
        // so that the frames read below already take the new image into account.
        cell->imageView()->setImage(ui::Image::withColor(ui::Color::black(), {120, 120}));
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        const ui::Rect portrait = cell->imageView()->frame();
        EXPECT_EQ(portrait.height(), KQChooseRemindCell::kPortraitSide);
        EXPECT_EQ(portrait.width(), portrait.height());
        EXPECT_GE(portrait.minY(), 0);
        EXPECT_LE(portrait.maxY(), KQChooseRemindCell::kRowHeight);
        // A radius of half the side makes the square a circle, but only with clipping on does the
        // image itself lose its corners.
        EXPECT_EQ(cell->imageView()->layer().cornerRadius, portrait.width() / 2);
        EXPECT_TRUE(cell->imageView()->clipsToBounds());
        EXPECT_GE(cell->textLabel()->frame().minX(), portrait.maxX());
    }
}

// Every row shows a portrait, the default one for a user without a picture, so that the names
// line up: rows without one started their names at the left edge beside rows with one.
TEST_F(KQChooseRemindControllerTest, NamesLineUpWithOrWithoutAPortrait) {
    auto chooser = open();
    // A picture load still running could replace an image after the test has set or compared it.
    ASSERT_TRUE(waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
    driver.settle();
    auto table = chooser->tableView.lock();
    const auto& persons = chooser->dataArrP();
    ASSERT_GE(persons.size(), 2u);
    // The first row's picture arrived (the demo's friends here have none).
    auto first = table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(first);
    // Row 0 gets a picture of its own and serves as the measure; the other rows must start their
    // names at the same x with the default portrait.
    first->imageView()->setImage(ui::Image::withColor(ui::Color::black(), {96, 96}));
    first->setNeedsLayout();
    first->layoutIfNeeded();
    const double nameX = first->textLabel()->frame().minX();
    // The persons are checked for an empty picture path as well, since the comparison means
    // something only if these rows really have no picture.
    for (int row = 1; row < int(persons.size()); ++row) {
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        if (!cell) continue;  // below the screen
        SCOPED_TRACE(persons[size_t(row)].userName);
        ASSERT_TRUE(persons[size_t(row)].userHeadPath.empty());
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->imageView()->image(), KQLoadeRemoteImage::defaultPortrait());
        EXPECT_EQ(cell->imageView()->frame().height(), KQChooseRemindCell::kPortraitSide);
        EXPECT_DOUBLE_EQ(cell->textLabel()->frame().minX(), nameX);
    }
}
