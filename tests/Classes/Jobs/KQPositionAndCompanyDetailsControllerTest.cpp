/*
 * Drives the screen that holds a position tab and a company tab through a simulated UI and a
 * sandbox backend, and checks what reaches the backend and what is shown. A test that needs a
 * particular answer installs it first, then opens the screen through its storyboard and the
 * KQShowsPosition interface, waits for the tabs and looks into the child controllers. The tabs are
 * expected to share the one model that the container received, so switching between them must cost
 * no request. One test leaves the container out and pushes the position tab alone with a hand-made
 * model.
 */
#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Jobs/KQCompanyDetailsController.h"
#include "Classes/Jobs/KQPositionActions.h"
#include "Classes/Jobs/KQPositionCommentView.h"
#include "Classes/Jobs/KQPositionDetailsController.h"
#include "Classes/Jobs/KQSimpleTextCollectionViewCell.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQShowsPosition.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/JobsTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// The same name installs the backend's handler and filters its request log, so both uses have to
// stay on this constant.
constexpr const char* kDetails = "GetPositionDetails";
// A position of the demo world: posted by the authenticated company 561207 in "广东-深圳 罗湖区".
constexpr const char* kDemoPosition = "810001";

// Adds to the account fixture the ways to open the container and to look at its children. The
// tests use the inherited driver, window and backend directly.
class KQPositionAndCompanyDetailsControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // The storyboard has to be registered before open() looks it up by name. The seeker signed in
    // here is the user whose id the details request is later compared with.
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQPositionAndCompanyDetailsController::registerStoryboard();
        signInAsSeeker();
    }

    // What a position list of any subsystem does: makes the screen by name, names the position
    // through the interface and pushes it.
    std::shared_ptr<KQPositionAndCompanyDetailsController> open(const std::string& id) {
        // A plain controller goes underneath first, so that the screen has something below it and
        // can be popped again, as the page-count test does.
        show(std::make_shared<ui::ViewController>());
        auto storyboard = ui::Storyboard::storyboardWithName(KQShowsPosition::kStoryboard);
        // A missing storyboard gives a null screen, the cast of null is null too, and the single
        // check after it covers both that and a screen without the interface.
        auto screen = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
        auto* position = dynamic_cast<KQShowsPosition*>(screen.get());
        if (!position) return nullptr;
        // Both values go in before the push, because the details request that follows it carries
        // them.
        position->setPositionManagementId(id);
        position->setIsAdd("1");
        push(screen);
        return std::dynamic_pointer_cast<KQPositionAndCompanyDetailsController>(screen);
    }

    // Opens the position and waits for its tabs.
    std::shared_ptr<KQPositionAndCompanyDetailsController> openAnswered(const std::string& id) {
        auto screen = open(id);
        // zwView stays null until a successful answer has been turned into tabs, which makes it
        // the sign to wait for. A screen that never opened and an answer that never came both end
        // as nullptr, so callers assert on the result.
        if (!screen || !waitFor([&] { return screen->zwView() != nullptr; })) return nullptr;
        driver.settle();
        return screen;
    }

    // The details answer is this record.
    void answerDetails(nlohmann::json record) {
        // The record is captured by value because the handler runs long after this call has
        // returned. The loops below call this once per case and rely on the newest handler being
        // the one that answers.
        backend->handle("MemberContacts", kDetails, [record](const sandbox::BackendRequest& request) {
            nlohmann::json answered = record;
            // Echoes the id that was asked for, so the record fits whatever position the test
            // opens, such as "p1" or "p2".
            answered["ID"] = request.valueOr("PositionManagementId");
            return sandbox::envelope("1", "", nlohmann::json::array({answered}));
        });
    }

    static std::shared_ptr<KQPositionDetailsController> positionTab(
        const std::shared_ptr<KQPositionAndCompanyDetailsController>& screen) {
        // Found by type and not by index, so the order in which tabs are added does not matter.
        // Without tabs the result is nullptr.
        for (const auto& child : screen->childViewControllers()) {
            if (auto tab = std::dynamic_pointer_cast<KQPositionDetailsController>(child)) return tab;
        }
        return nullptr;
    }

    // Compares class names as text: a misspelt name gives 0 and not a build error. Each comparison
    // adds 1 or 0 to the count.
    static int childrenOfKind(const std::shared_ptr<ui::ViewController>& screen,
                              const std::string& className) {
        int count = 0;
        for (const auto& child : screen->childViewControllers()) count += child->className() == className;
        return count;
    }
};

// What a position list of any subsystem does: makes the screen by name, names the position
// through the interface and pushes it.
TEST_F(KQPositionAndCompanyDetailsControllerTest, AListOpensItByNameAndItKeepsThePositionItWasGiven) {
    auto details = open("P-1024");
    ASSERT_NE(details, nullptr);
    // The interface is reached by a cast across the object's bases, which yields null if the
    // screen stops implementing it.
    EXPECT_NE(dynamic_cast<KQAllowGuestAccess*>(details.get()), nullptr);
    EXPECT_EQ(driver.navigationController()->topViewController(), details);
    // The id is text and comes back unchanged, letters and dash included.
    EXPECT_EQ(details->PositionManagementId(), "P-1024");
    EXPECT_EQ(details->IsAdd(), "1");
}

TEST_F(KQPositionAndCompanyDetailsControllerTest, OneRequestOpensThePositionTabAndEachTabIsMadeOnce) {
    auto screen = openAnswered(kDemoPosition);
    ASSERT_NE(screen, nullptr);
    // A copy of the log taken before any segment is tapped, so it holds just what opening the
    // screen sent.
    auto sent = backend->requests();
    // Also guards the loop below, which would pass without checking anything if no details request
    // had been logged.
    ASSERT_EQ(requestCount(kDetails), 1u);
    for (const auto& request : sent) {
        if (request.action != kDetails) continue;
        EXPECT_EQ(request.valueOr("PositionManagementId"), kDemoPosition);
        EXPECT_EQ(request.valueOr("IsAdd"), "1");
        EXPECT_EQ(request.userId, kSeekerId);
        EXPECT_EQ(request.valueOr("userPwd"), kPassword);
    }
    ASSERT_NE(screen->model(), nullptr);
    EXPECT_EQ(screen->model()->ID, kDemoPosition);
    // The two segments in the navigation bar, the position one selected.
    auto titleView = screen->navigationItem().titleView;
    ASSERT_NE(titleView, nullptr);
    EXPECT_EQ(titleView->frame().width(), 101);
    EXPECT_EQ(titleView->frame().height(), 26);
    auto zw = screen->zw();
    auto gs = screen->gs();
    ASSERT_NE(zw, nullptr);
    ASSERT_NE(gs, nullptr);
    EXPECT_EQ(zw->tag(), 0);
    EXPECT_EQ(gs->tag(), 1);
    EXPECT_TRUE(zw->isSelected());
    EXPECT_FALSE(gs->isSelected());
    // The company tab is built on demand: its view does not exist until its segment is tapped for
    // the first time.
    EXPECT_EQ(screen->gsView(), nullptr);
    auto tab = positionTab(screen);
    ASSERT_NE(tab, nullptr);
    // Compares pointers: the tab holds the container's own model object, not a copy with equal
    // fields.
    EXPECT_EQ(tab->model(), screen->model());
    EXPECT_EQ(tab->positionName()->text(), "微镶工");
    // The demo region "广东-深圳 罗湖区" loses everything from the space on, and the piece after the last
    // dash of "广东-深圳" is "深圳".
    EXPECT_EQ(tab->city()->currentTitle(), "深圳");
    EXPECT_EQ(tab->companyName()->text(), "深圳金辉珠宝有限公司");
    EXPECT_FALSE(tab->vIcon()->isHidden());
    EXPECT_TRUE(showsAuthenticatedMark(*tab->vIcon()));
    // The position tab fills the container.
    EXPECT_EQ(screen->zwView()->frame(), screen->view()->bounds());

    // Kept so that the check after the loop can tell whether the same view object was shown again
    // or a new one was built.
    const auto positionView = screen->zwView();
    // The first round builds the company tab. The second and third show that going back and forth
    // only hides and shows the two existing views.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver.tap(gs));
        driver.settle();
        EXPECT_TRUE(gs->isSelected());
        EXPECT_FALSE(zw->isSelected());
        ASSERT_NE(screen->gsView(), nullptr);
        EXPECT_FALSE(screen->gsView()->isHidden());
        EXPECT_TRUE(positionView->isHidden());
        ASSERT_TRUE(driver.tap(zw));
        driver.settle();
        EXPECT_TRUE(zw->isSelected());
        EXPECT_FALSE(positionView->isHidden());
        EXPECT_TRUE(screen->gsView()->isHidden());
    }
    // Tapping the selected segment again changes nothing.
    ASSERT_TRUE(driver.tap(zw));
    driver.settle();
    EXPECT_TRUE(zw->isSelected());
    EXPECT_EQ(screen->zwView(), positionView);
    // Three rounds of switching have to leave one child of each kind. A tab rebuilt on each tap
    // would count up to 3 or 4 here.
    EXPECT_EQ(childrenOfKind(screen, "KQPositionDetailsController"), 1);
    EXPECT_EQ(childrenOfKind(screen, "KQCompanyDetailsController"), 1);
    for (const auto& child : screen->childViewControllers()) {
        if (auto company = std::dynamic_pointer_cast<KQCompanyDetailsController>(child))
            EXPECT_EQ(company->model(), screen->model());
    }
    // Still the one request from opening the screen, since the company tab is filled from the
    // model already held.
    EXPECT_EQ(requestCount(kDetails), 1u);
}

TEST_F(KQPositionAndCompanyDetailsControllerTest, ARefusalOrNoNetworkShowsWhyAndNoTabs) {
    // refused selects how the backend fails. In that case hud is both the message the backend
    // sends and the text expected on screen; otherwise it is the screen's own no-network text.
    struct Case {
        const char* name;
        bool refused;
        const char* hud;
    };
    for (const Case& c :
         {Case{"refused", true, "职位已下架"}, Case{"no network", false, KQProgressHUD::kNotNetWorkText}}) {
        SCOPED_TRACE(c.name);
        if (c.refused)
            refuse("MemberContacts", kDetails, c.hud);
        else
            failToAnswer("MemberContacts", kDetails);
        // The request log runs on through both cases: the first starts at 0 and waits for request
        // 1, the second starts at 1 and waits for request 2.
        const size_t before = requestCount(kDetails);
        auto screen = open(kDemoPosition);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitForRequest(kDetails, before + 1));
        ASSERT_TRUE(waitForHud(c.hud));
        // Two more seconds give a late tab or a repeated request the time to appear before their
        // absence is checked.
        driver.settle(2);
        EXPECT_EQ(screen->model(), nullptr);
        EXPECT_EQ(screen->navigationItem().titleView, nullptr);
        EXPECT_TRUE(screen->childViewControllers().empty());
        EXPECT_EQ(screen->zwView(), nullptr);
        EXPECT_EQ(requestCount(kDetails), before + 1);
    }
}

TEST_F(KQPositionAndCompanyDetailsControllerTest, TheCityButtonShowsTheLastPieceOfTheRegion) {
    struct Case {
        std::optional<std::string> postCity;
        std::string title;
    };
    // The text is cut at the first space, and what follows the last dash is the title: "广东-深圳-南山
    // 科技园" becomes "广东-深圳-南山" and then "南山". Text without dash or space is its own title.
    const std::vector<Case> cases = {
        {"广东-深圳-南山 科技园", "南山"},
        {"广东-深圳 罗湖区 水贝", "深圳"},
        {"深圳", "深圳"},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postCity.value_or("(absent)"));
        nlohmann::json record = {{"PostName", "起版师"}, {"CompanyName", "公司"}};
        // For the absent case the key is left out of the record altogether, which is different
        // from sending an empty text.
        if (c.postCity) record["PostCity"] = *c.postCity;
        answerDetails(record);
        auto screen = openAnswered("p1");
        ASSERT_NE(screen, nullptr);
        auto tab = positionTab(screen);
        ASSERT_NE(tab, nullptr);
        // The title is optional, so a button without a title and one with an empty title both
        // satisfy the absent case.
        EXPECT_EQ(tab->city()->currentTitle().value_or(""), c.title);
        // The address label, unlike the button, shows the region uncut.
        EXPECT_EQ(tab->companyAddress()->text(), c.postCity.value_or(""));
    }
}

TEST_F(KQPositionAndCompanyDetailsControllerTest, EachWelfareTextIsATagAndNoWelfareTakesNoHeight) {
    struct Case {
        std::optional<std::string> welfare;
        std::vector<std::string> tags;
    };
    // The text is split at commas, so "五险一金,包吃住" gives two tags. Text without a comma is one tag,
    // and an absent field gives none, not one empty tag.
    const std::vector<Case> cases = {
        {"五险一金,包吃住", {"五险一金", "包吃住"}},
        {"年终奖", {"年终奖"}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.welfare.value_or("(absent)"));
        nlohmann::json record = {{"PostName", "执模工"}};
        if (c.welfare) record["Welfare"] = *c.welfare;
        answerDetails(record);
        auto screen = openAnswered("p2");
        ASSERT_NE(screen, nullptr);
        auto tab = positionTab(screen);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->benefitsArray(), c.tags);
        auto collection = tab->benefitsCollectionView();
        // Stops the test on a wrong count, so that the loop below never asks for an item the
        // collection does not have.
        ASSERT_EQ(collection->numberOfItemsInSection(0), static_cast<int>(c.tags.size()));
        for (size_t i = 0; i < c.tags.size(); ++i) {
            auto cell = std::dynamic_pointer_cast<KQSimpleTextCollectionViewCell>(
                collection->cellForItemAtIndexPath(ui::IndexPath{0, static_cast<int>(i)}));
            ASSERT_NE(cell, nullptr) << i;
            EXPECT_EQ(cell->textLabel()->text(), c.tags[i]);
            EXPECT_EQ(cell->frame().height(), 21);
            EXPECT_GT(cell->frame().width(), 16);
        }
        // The height depends on how the tags flow into lines, so only its sign is checked, but
        // without tags it must be exactly 0.
        if (c.tags.empty()) {
            EXPECT_EQ(tab->benefitsCollectionViewHeight(), 0);
        } else {
            EXPECT_GT(tab->benefitsCollectionViewHeight(), 0);
        }
        // The welfare area is as high as its tags, and the header grew to hold it.
        EXPECT_EQ(collection->frame().height(), tab->benefitsCollectionViewHeight());
        auto header = tab->tableView()->tableHeaderView();
        ASSERT_NE(header, nullptr);
        // The lower edge of the tags has to lie within the header. A header left at its former
        // height would let them run over the comment rows that follow.
        EXPECT_GE(header->frame().height(), collection->frame().maxY());
    }
}

TEST_F(KQPositionAndCompanyDetailsControllerTest, TheMainButtonCallsWhenAppliedOrWhenTheCompanyWantsACall) {
    struct Case {
        bool isApply;
        int isNeedCall;
        const char* title;
    };
    // All four combinations of the two flags: either one is enough for the call title, and only
    // false with 0 leaves the apply title.
    for (const Case& c : {Case{false, 0, "申请职位"}, Case{true, 0, "电话联系"}, Case{false, 1, "电话联系"},
                          Case{true, 1, "电话联系"}}) {
        // Three cases share one title, so the trace adds both flags to tell a failing case from
        // the others.
        SCOPED_TRACE(std::string(c.title) + (c.isApply ? " applied" : "") + " call " +
                     std::to_string(c.isNeedCall));
        answerDetails({{"PostName", "店长"}, {"IsApply", c.isApply}, {"IsNeedCall", c.isNeedCall}});
        auto screen = openAnswered("p3");
        ASSERT_NE(screen, nullptr);
        auto tab = positionTab(screen);
        ASSERT_NE(tab, nullptr);
        auto main = tab->mainBtn();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->titleForState(ui::ControlStateNormal), c.title);
        EXPECT_FALSE(tab->bottomView()->isHidden());
        EXPECT_EQ(tab->bottomViewHeight(), KQPositionDetailsController::kBottomBarHeight);
    }
}

TEST_F(KQPositionAndCompanyDetailsControllerTest,
       ACompanysOwnPositionHasTheCommentButtonInTheBarAndNoBottomBar) {
    // Replaces the seeker that SetUp signed in.
    signIn(kCompanyId, "1");
    auto board = ui::Storyboard::storyboardWithName(KQPositionDetailsController::kStoryboard);
    ASSERT_NE(board, nullptr);
    auto tab = std::dynamic_pointer_cast<KQPositionDetailsController>(
        board->instantiateViewControllerWithIdentifier(KQPositionDetailsController::kScene));
    ASSERT_NE(tab, nullptr);
    auto model = std::make_shared<KQPositionDetailsModel>();
    model->ID = kDemoPosition;
    model->PostName = "微镶工";
    // The model and the hidden-bar flag are set before the push, because the bar and the button
    // are laid out once the tab comes up. No details request is involved.
    tab->setModel(model);
    tab->setIsHiddenBottomView(true);
    show(std::make_shared<ui::ViewController>());
    push(tab);

    // With the bar hidden, the action object and the main button are not made at all, so code that
    // touches them has to allow for null.
    EXPECT_EQ(tab->actions(), nullptr);
    EXPECT_EQ(tab->mainBtn(), nullptr);
    EXPECT_TRUE(tab->bottomView()->isHidden());
    EXPECT_EQ(tab->bottomViewHeight(), 0);
    // The bar gives its space back: the table reaches down to the bottom edge of the tab's view.
    EXPECT_EQ(tab->tableView()->frame().height(), tab->view()->bounds().height());
    auto item = tab->navigationItem().rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    // The bar item wraps a real button as its custom view, and this button is what has to be
    // tapped.
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitle(), "评论");
    EXPECT_EQ(button->frame().width(), 60);
    EXPECT_EQ(button->frame().height(), 44);
    EXPECT_EQ(button->currentTitleColor(), ui::Color::rgb255(253, 95, 57));
    EXPECT_NE(driver.findByText("评论"), nullptr);
    // It opens the composer with the keyboard.
    ASSERT_TRUE(driver.tap(button));
    driver.settle();
    EXPECT_TRUE(window->isKeyboardVisible());
    ASSERT_NE(tab->replyView(), nullptr);
    EXPECT_FALSE(tab->replyView()->isHidden());
}

TEST_F(KQPositionAndCompanyDetailsControllerTest, ThePositionTabCountsEachTimeItComesIntoViewAndLeaves) {
    auto screen = openAnswered(kDemoPosition);
    ASSERT_NE(screen, nullptr);
    // Other pages may log as well, so only this page's events are kept, in the order they were
    // logged. The exact comparisons below need a log without earlier events of this page.
    auto pageEvents = [] {
        std::vector<std::string> events;
        for (const auto& event : kits::Analytics::loggedEvents())
            if (event.page == KQPositionDetailsController::kPageName) events.push_back(event.event);
        return events;
    };
    EXPECT_EQ(pageEvents(), (std::vector<std::string>{"begin"}));
    // A screen pushed above and popped again.
    auto navigation = driver.navigationController();
    // Being covered by another screen counts as leaving, and being uncovered counts as a new
    // visit, although the tab itself is never rebuilt.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.settle();
    navigation->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(pageEvents(), (std::vector<std::string>{"begin", "end", "begin"}));
    // The second pop takes the screen itself off, down to the plain controller that open() put
    // below it, and this adds the closing "end".
    navigation->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(pageEvents(), (std::vector<std::string>{"begin", "end", "begin", "end"}));
}

}  // namespace
