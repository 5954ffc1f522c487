/*
 * Drives a navigation stack of screens in a real window and checks which appearance calls a push,
 * pop, modal or child screen sends and in what order, what the bar shows, and which ways back
 * work. Logged screens append their calls to one shared log, which tests mostly compare whole, so
 * an extra call fails as surely as a missing one. show() places a controller, lets it settle and
 * empties the log, so a test's lists start at its own first operation. Time moves by hand: the
 * clock for animations, the run loop for deferred calls, driver.settle() where only the outcome
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// Writes one line per appearance call, as name.call, so a push of B over A reads as a list of
// strings.
struct LoggedScreen : ViewController {
    // In the body plain name is the parameter, already moved from; this->name is the member that
    // still holds the text.
    LoggedScreen(std::string name, Log* log) : name(std::move(name)), log(log) { setTitle(this->name); }
    std::string name;
    // Borrowed, not owned: the log must outlive the screen.
    Log* log;
    void viewDidLoad() override { log->push_back(name + ".didLoad"); }
    void viewWillAppear(bool) override { log->push_back(name + ".willAppear"); }
    void viewDidAppear(bool) override { log->push_back(name + ".didAppear"); }
    void viewWillDisappear(bool) override { log->push_back(name + ".willDisappear"); }
    void viewDidDisappear(bool) override { log->push_back(name + ".didDisappear"); }
};

struct NavigationFixture : ::testing::Test {
    // Declared first and so destroyed last: the screens below keep a raw pointer to it.
    Log log;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<LoggedScreen> a = std::make_shared<LoggedScreen>("A", &log);
    std::shared_ptr<LoggedScreen> b = std::make_shared<LoggedScreen>("B", &log);
    std::shared_ptr<LoggedScreen> c = std::make_shared<LoggedScreen>("C", &log);
    ui::testing::Driver driver;

    // Clears only after settling, because placing the root sends appearance calls of its own that
    // would otherwise head every expected list.
    void show(const std::shared_ptr<ViewController>& root) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver.settle();
        log.clear();
    }
};

}  // namespace

TEST_F(NavigationFixture, PushAndPopSendAppearanceCallsInOrderAcrossTheTransition) {
    auto nav = NavigationController::withRootViewController(a);
    show(nav);
    EXPECT_TRUE(a->isVisible());

    nav->pushViewController(b, true);
    // The new screen loads and hears its will-call before the old one hears its own; the did-calls
    // come the other way round, old screen first.
    EXPECT_EQ(log, (Log{"B.didLoad", "B.willAppear", "A.willDisappear"}));
    EXPECT_TRUE(nav->isTransitioning());
    // Brackets the end of the transition: at 0.29 s nothing new has come, at 0.31 s both did-calls
    // have.
    base::Clock::advance(0.29);
    EXPECT_EQ(log.size(), 3u);
    base::Clock::advance(0.02);
    EXPECT_EQ(log, (Log{"B.didLoad", "B.willAppear", "A.willDisappear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"A", "B"}));

    // Without animation the did-calls wait for the next turn of the loop, not the clock.
    log.clear();
    nav->pushViewController(c, false);
    EXPECT_EQ(log, (Log{"C.didLoad", "C.willAppear", "B.willDisappear"}));
    // The clock is not advanced here, so did-calls that waited on a timer would still be missing.
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log, (Log{"C.didLoad", "C.willAppear", "B.willDisappear", "B.didDisappear", "C.didAppear"}));

    // The back button pops, with the revealed screen's will-appear coming again.
    log.clear();
    ASSERT_NE(nav->navigationBar()->backButton(), nullptr);
    EXPECT_TRUE(driver.tap(nav->navigationBar()->backButton()));
    // No B.didLoad this time: B's view was kept while C covered it.
    EXPECT_EQ(log, (Log{"B.willAppear", "C.willDisappear"}));
    driver.settle();
    EXPECT_EQ(log, (Log{"B.willAppear", "C.willDisappear", "C.didDisappear", "B.didAppear"}));
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"A", "B"}));
    // A popped screen may keep its view loaded, but the view must have left the window.
    // isViewLoaded() is asked first so that the check itself need not touch the view of an
    // unloaded screen.
    EXPECT_FALSE(c->isViewLoaded() && c->view()->window());
}

TEST_F(NavigationFixture, StackOperationsReturnWhatTheyPopAndLayOutTheTop) {
    auto nav = NavigationController::withRootViewController(a);
    show(nav);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays

    // Replaces the whole stack at once; the last in the list becomes the top.
    nav->setViewControllers({a, b, c});
    driver.settle();
    EXPECT_EQ(nav->topViewController(), c);
    // The bar takes the upper 64 points of the 667, which leaves 603 for the screen.
    EXPECT_EQ(c->view()->frame(), Rect::make(0, 64, 375, 603));
    EXPECT_EQ(c->navigationController(), nav);

    auto popped = nav->popToRootViewControllerAnimated(true);
    // Popped screens come back in stack order, the lowest first, not in the order a user would
    // leave them.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Leaving the stack also cuts the screen's link to its controller.
    EXPECT_EQ(c->navigationController(), nullptr);

    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    nav->pushViewController(c, false);  // already there: ignored
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // Pops what lies above the target and keeps the target: from a, b, c only c goes.
    EXPECT_EQ(nav->popToViewController(b, false), (std::vector<std::shared_ptr<ViewController>>{c}));
    EXPECT_TRUE(nav->popToViewController(c, false).empty());  // not in the stack
    // The failed pop before it changed nothing, so b is still on top and is what comes off,
    // leaving a alone.
    EXPECT_EQ(nav->popViewControllerAnimated(false), b);

    nav->setNavigationBarHidden(true, true);
    // Checked with no settling although the hiding was animated: the frame and the hidden flag
    // hold their final values as soon as the call returns.
    EXPECT_EQ(a->view()->frame(), Rect::make(0, 0, 375, 667));
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    nav->setNavigationBarHidden(false);
    EXPECT_EQ(a->view()->frame(), Rect::make(0, 64, 375, 603));
}

// The text belongs to the screen underneath, not to the one on top, which has no title here.
TEST_F(NavigationFixture, BackButtonShowsThePreviousScreensBackItemOrTitleOrBack) {
    struct Case {
        std::string previousTitle;
        std::string backItemTitle;  // empty: no back item
        std::string expected;
    };
    // The back item's title wins over the screen's own (row two has both), and "Back" stands in
    // when there is no title or one too long for the bar.
    const std::vector<Case> cases{
        {"职位", "", "职位"},
        {"职位", "返回", "返回"},
        {"", "", "Back"},
        {"A title far too long to fit beside the title of the screen", "", "Back"},
    };
    for (const auto& tc : cases) {
        auto previous = std::make_shared<ViewController>();
        previous->setTitle(tc.previousTitle);
        if (!tc.backItemTitle.empty())
            previous->navigationItem().backBarButtonItem = BarButtonItem::withTitle(tc.backItemTitle);
        auto nav = NavigationController::withRootViewController(previous);
        // Each case puts a fresh controller in the same window, replacing the root of the case
        // before.
        show(nav);
        nav->pushViewController(std::make_shared<ViewController>(), false);
        driver.settle();
        auto back = nav->navigationBar()->backButton();
        // Stops the test here, as the next line would dereference a null button.
        ASSERT_NE(back, nullptr) << tc.expected;
        EXPECT_EQ(back->currentTitle(), tc.expected);
        EXPECT_TRUE(driver.findByText(tc.expected)) << tc.expected;
    }
}

namespace {

// The app's own navigation controller: a gate that replaces pushes while signed out,
// and non-root pushes that hide the bottom bar and get their own back item.
struct GateNavigation : NavigationController {
    bool signedIn = false;
    int pushes = 0;
    int pops = 0;
    std::shared_ptr<ViewController> login = std::make_shared<ViewController>();

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) override {
        // Counted before the gate decides, so a push that turns into the login screen counts as
        // well.
        ++pushes;
        // The empty-stack test lets the root in while signed out; without it the login screen
        // would take the root's place.
        if (!viewControllers().empty() && !signedIn) {
            login->setTitle("登录");
            // The qualified call goes straight to the base. A plain pushViewController would
            // re-enter this override, still signed out with a filled stack, and never end.
            NavigationController::pushViewController(login, animated);
            return;
        }
        // A null push while signed in skips the decoration and goes to the base as it came.
        if (controller && !viewControllers().empty()) {
            controller->setHidesBottomBarWhenPushed(true);
            // Weak, because the pushed screen's item keeps this closure and the stack keeps the
            // screen: a strong reference would close a ring and the controller would never be
            // freed.
            std::weak_ptr<ViewController> weak = weak_from_this();
            controller->navigationItem().setLeftBarButtonItem(
                BarButtonItem::withTitle("返回", [weak](BarButtonItem&) {
                    // Once the controller is gone lock() gives null and the tap does nothing. The
                    // cast is needed because weak_from_this() yields the ViewController base.
                    if (auto self = std::dynamic_pointer_cast<NavigationController>(weak.lock()))
                        self->popViewControllerAnimated(true);
                }));
        }
        NavigationController::pushViewController(controller, animated);
    }
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated) override {
        // Counts calls, whether or not the base finds something to pop.
        ++pops;
        return NavigationController::popViewControllerAnimated(animated);
    }
};

}  // namespace

TEST_F(NavigationFixture, SubclassesInterceptPushAndPopIncludingTheRootAndTheBackButton) {
    auto nav = std::make_shared<GateNavigation>();
    // Done after construction, so the root's push is dispatched to the override; a call from a
    // base constructor would reach only the base's version.
    nav->initWithRootViewController(a);
    EXPECT_EQ(nav->pushes, 1);  // the root goes through push too
    show(nav);

    nav->pushViewController(nullptr, true);  // even a push of nothing reaches the gate
    driver.settle();
    // The gate looks at the stack and the sign-in before it looks at the controller, so even null
    // becomes the login screen.
    EXPECT_EQ(nav->topViewController(), nav->login);
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"A", "登录"}));

    // The gate returns before giving the login screen a left item, so it is left by the ordinary
    // way back, which still passes through the overridden pop.
    EXPECT_TRUE(driver.tapBack());
    driver.settle();
    EXPECT_EQ(nav->pops, 1);
    EXPECT_EQ(nav->topViewController(), a);

    nav->signedIn = true;
    nav->pushViewController(b, true);
    driver.settle();
    EXPECT_TRUE(b->hidesBottomBarWhenPushed());
    EXPECT_EQ(nav->navigationBar()->backButton(), nullptr);  // the left item replaces it
    EXPECT_TRUE(driver.tapText("返回"));
    driver.settle();
    // The item's closure calls the virtual pop, so the override counts this one too.
    EXPECT_EQ(nav->pops, 2);
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(NavigationFixture, SwipeFromTheLeftEdgePopsUnlessTheScreenSwitchesItOff) {
    auto nav = NavigationController::withRootViewController(a);
    show(nav);
    nav->pushViewController(b, false);
    driver.settle();

    // Moves 20 points every 0.02 s, that is 1000 points a second, starting with a move at the
    // starting point. drag(5, 60) moves to 5, 25 and 45, then makes the closing move to 60.
    auto drag = [&](double fromX, double toX) {
        window->touchBegan(7, {fromX, 300});
        for (double x = fromX; x <= toX; x += 20) {
            base::Clock::advance(0.02);
            window->touchMoved(7, {std::min(x, toX), 300});
        }
        // Held still before lifting: only the distance counts.
        base::Clock::advance(0.1);
        // In these drags the last 10 or 15 points take 0.1 s, at most 150 points a second, so a
        // quick flick cannot be what pops the screen.
        window->touchMoved(7, {toX, 300});
        window->touchEnded(7, {toX, 300});
        driver.settle();
    };
    drag(150, 360);  // from the middle: not a swipe back
    EXPECT_EQ(nav->topViewController(), b);
    // The same drag pops the screen at the end of the test, so the switched-off recognizer is the
    // only difference.
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    drag(5, 300);
    EXPECT_EQ(nav->topViewController(), b);
    nav->interactivePopGestureRecognizer()->setEnabled(true);
    drag(5, 60);  // too short
    EXPECT_EQ(nav->topViewController(), b);
    drag(5, 300);
    EXPECT_EQ(nav->topViewController(), a);
}

// A screen that must do something before it goes (end a session, ask for a rating) used to be
// popped by the bar's back button and the swipe without a word.
TEST_F(NavigationFixture, AScreenTakingItsOwnBackIsAskedByEveryUsersBackAndProgrammaticPopsAreNot) {
    // Answers with lets and counts the questions, so a test sees both that the screen was asked
    // and that its answer was followed.
    struct OwnBack : ViewController {
        int asked = 0;
        bool lets = false;
        bool shouldPopOnBack() override {
            ++asked;
            return lets;
        }
    };
    auto own = std::make_shared<OwnBack>();
    own->setTitle("own");
    auto nav = NavigationController::withRootViewController(a);
    show(nav);
    // Unlike the drag of the test before, this one lifts without a pause. It does not settle
    // either; the loop below does that after every way back.
    auto swipeBack = [&] {
        window->touchBegan(7, {5, 300});
        for (double x = 25; x <= 305; x += 20) {
            base::Clock::advance(0.02);
            window->touchMoved(7, {x, 300});
        }
        window->touchEnded(7, {305, 300});
    };
    // Each way must ask the screen exactly once per attempt. goBack is the call that asks, for an
    // app's own item.
    const struct {
        const char* way;
        std::function<void()> back;
    } cases[] = {
        {"the bar's back button", [&] { driver.tap(nav->navigationBar()->backButton()); }},
        {"the edge swipe", swipeBack},
        {"an app's own back item", [&] { nav->goBack(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // One screen serves all the cases, and the case before left it with two questions and a
        // yes.
        own->asked = 0;
        own->lets = false;
        nav->pushViewController(own, false);
        driver.settle();
        c.back();
        driver.settle();
        EXPECT_EQ(own->asked, 1);
        EXPECT_EQ(nav->topViewController(), own);
        // The second attempt is allowed and pops, which also brings the stack back to the root for
        // the next case.
        own->lets = true;
        c.back();
        driver.settle();
        EXPECT_EQ(own->asked, 2);
        EXPECT_EQ(nav->topViewController(), a);
    }
    // The screen leaving by itself is not asked again.
    own->asked = 0;
    nav->pushViewController(own, false);
    driver.settle();
    // Set to refuse, so the pop below succeeds only if the answer is never sought.
    own->lets = false;
    nav->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(own->asked, 0);
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(NavigationFixture, DelegateHearsWillShowAndDidShowAndBarItemsRunTheirActions) {
    // Writes to the same log as the screens, which shows where its calls fall among theirs.
    struct Delegate : NavigationControllerDelegate {
        Log* log;
        explicit Delegate(Log* l) : log(l) {}
        void willShowViewController(NavigationController&, ViewController& c, bool) override {
            log->push_back("willShow " + c.title());
        }
        void didShowViewController(NavigationController&, ViewController& c, bool) override {
            log->push_back("didShow " + c.title());
        }
    };
    auto delegate = std::make_shared<Delegate>(&log);
    auto nav = NavigationController::withRootViewController(a);
    nav->setDelegate(delegate);
    int saves = 0;
    b->navigationItem().setRightBarButtonItem(
        BarButtonItem::withTitle("保存", [&](BarButtonItem&) { ++saves; }));
    // Also clears what the delegate heard about the root, since it was set before the root was
    // shown.
    show(nav);
    nav->pushViewController(b, true);
    driver.settle();
    // willShow comes once the view is loaded but before any will-call; didShow comes after the
    // last did-call.
    EXPECT_EQ(log, (Log{"B.didLoad", "willShow B", "B.willAppear", "A.willDisappear", "A.didDisappear",
                        "B.didAppear", "didShow B"}));
    EXPECT_TRUE(driver.tapText("保存"));
    EXPECT_EQ(saves, 1);
    b->navigationItem().rightBarButtonItem()->enabled = false;
    // The item is a plain value holder, so the bar is told to read the new state at once, before
    // the tap.
    nav->navigationBar()->syncItems();
    // The tap's result is left unchecked; what matters is that the action does not run again.
    driver.tapText("保存");
    EXPECT_EQ(saves, 1);

    // Titles set after the push show once the bar re-reads its items.
    b->setTitle("职位详情");
    nav->navigationBar()->syncItems();
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "职位详情");
}

TEST_F(NavigationFixture, AModalOverTheNavigationControllerReachesItsTopScreen) {
    auto nav = NavigationController::withRootViewController(a);
    show(nav);
    nav->pushViewController(b, false);
    driver.settle();
    log.clear();
    // A plain screen that logs nothing, so only the stack's own calls can appear.
    auto modal = std::make_shared<ViewController>();
    nav->presentViewController(modal, true);
    driver.settle();
    // Presented on the controller, yet B hears it, being the top screen. A was already covered and
    // hears nothing.
    EXPECT_EQ(log, (Log{"B.willDisappear", "B.didDisappear"}));
    log.clear();
    nav->dismissViewControllerAnimated(true);
    driver.settle();
    EXPECT_EQ(log, (Log{"B.willAppear", "B.didAppear"}));
}

TEST_F(NavigationFixture, NewBarsTakeTheAppearanceAndDrawIt) {
    // Set before the controller is made, as the bar picks up these values when it is new.
    NavigationBar::appearance().barTintColor = Color::rgb(1, 0, 0);
    NavigationBar::appearance().titleColor = Color::white();
    NavigationBar::appearance().titleFont = Font::boldSystemFont(18);
    auto nav = NavigationController::withRootViewController(a);
    show(nav);
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->barTintColor(), Color::rgb(1, 0, 0));
    auto item = BarButtonItem::withTitle("发布");
    a->navigationItem().setRightBarButtonItem(item);
    // Font, normal colour and disabled colour, in that order; the checks below read each back from
    // the button.
    bar->setItemTextAttributes(Font::systemFont(17), Color::white(), Color::rgb(0.6, 0.6, 0.6, 0.7));
    auto button = std::dynamic_pointer_cast<Button>(bar->rightItemViews().at(0));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitleColor(), Color::white());
    EXPECT_EQ(button->titleLabel()->font(), Font::systemFont(17));
    item->enabled = false;
    bar->syncItems();
    EXPECT_EQ(button->currentTitleColor(), Color::rgb(0.6, 0.6, 0.6, 0.7));
    // Syncing changes the existing button in place, so a reference held to it stays good.
    EXPECT_EQ(bar->rightItemViews().at(0), button);  // the same button, updated
    a->navigationItem().setRightBarButtonItem(nullptr);
    bar->syncItems();
    EXPECT_EQ(bar->titleLabel()->textColor(), Color::white());
    EXPECT_EQ(bar->titleLabel()->font(), Font::boldSystemFont(18));
    // At scale 1 a pixel is a point: (2, 2) lies in the bar, clear of the title, and (2, 100) lies
    // below its 64 points.
    auto image = renderToImage(*window, 1);
    ASSERT_TRUE(image);
    const Color corner = image->pixelColor(2, 2);
    EXPECT_NEAR(corner.red, 1, 0.02);
    EXPECT_NEAR(corner.green, 0, 0.02);

    // A single blue pixel is enough to fill the bar and hide the red tint.
    bar->setBackgroundImage(Image::withColor(Color::rgb(0, 0, 1), {1, 1}));
    image = renderToImage(*window, 1);
    EXPECT_NEAR(image->pixelColor(2, 2).blue, 1, 0.02);
    EXPECT_NEAR(image->pixelColor(2, 100).blue, 1, 0.02);  // the white screen under it
    // Blue alone would also pass if the image ran down over the screen; red near 1 as well means
    // white.
    EXPECT_NEAR(image->pixelColor(2, 100).red, 1, 0.02);
}

TEST_F(NavigationFixture, TheDriverSeesTitlesSetAfterTheScreenAppeared) {
    auto nav = NavigationController::withRootViewController(a);
    show(nav);
    a->setTitle("消息(3)");
    EXPECT_TRUE(driver.hasText("消息(3)"));
    // The complete list, so the old title "A" must be gone and not merely joined by the new one.
    EXPECT_EQ(driver.visibleTexts(), (std::vector<std::string>{"消息(3)"}));
}

// A screen made of child screens: the children whose views it holds appear and disappear with
// it, right after it, hidden or not; a child whose view it does not hold hears nothing.
TEST_F(NavigationFixture, ChildScreensInTheParentsViewAppearAndDisappearWithIt) {
    auto parent = std::make_shared<LoggedScreen>("P", &log);
    auto shown = std::make_shared<LoggedScreen>("S", &log);
    auto hidden = std::make_shared<LoggedScreen>("H", &log);
    auto detached = std::make_shared<LoggedScreen>("D", &log);
    // All three are children; only the views added below decide who hears the parent's calls, so D
    // is the one left out.
    for (const auto& child : {shown, hidden, detached}) parent->addChildViewController(child);
    parent->view()->addSubview(shown->view());
    parent->view()->addSubview(hidden->view());
    hidden->view()->setHidden(true);
    auto nav = NavigationController::withRootViewController(a);
    show(nav);
    // The parent's and its children's calls, in the order they came.
    auto family = [&] {
        Log lines;
        for (const auto& line : log)
            if ((line[0] == 'P' || line[0] == 'S' || line[0] == 'H' || line[0] == 'D') &&
                line.find("didLoad") == std::string::npos)
                lines.push_back(line);
        return lines;
    };

    nav->pushViewController(parent, false);
    driver.settle();
    // In each phase the parent goes first and its children follow in the order they were added;
    // hiding H's view changes nothing.
    EXPECT_EQ(family(), (Log{"P.willAppear", "S.willAppear", "H.willAppear", "P.didAppear", "S.didAppear",
                             "H.didAppear"}));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(detached->isVisible());

    log.clear();
    nav->pushViewController(b, false);
    driver.settle();
    // Disappearing keeps the same order, parent first, rather than running it backwards.
    EXPECT_EQ(family(), (Log{"P.willDisappear", "S.willDisappear", "H.willDisappear", "P.didDisappear",
                             "S.didDisappear", "H.didDisappear"}));
    EXPECT_FALSE(shown->isVisible());
}

// A screen changes its bar while it is on top and never asks the bar to look again: the next
// frame's layout pass shows what the screen says now, and a tap meets the items as they are
// now, frame or not.
TEST_F(NavigationFixture, ItemsChangedWhileTheScreenIsOnTopShowAndTakeTapsWithoutAskingTheBar) {
    auto nav = NavigationController::withRootViewController(a);
    show(nav);
    nav->pushViewController(b, false);
    driver.settle();
    auto bar = nav->navigationBar();
    int saves = 0;
    auto save = BarButtonItem::withTitle("保存", [&](BarButtonItem&) { ++saves; });
    b->navigationItem().setRightBarButtonItem(save);
    b->navigationItem().title = "编辑简历";
    // Stands for the next frame's layout pass; syncItems() is deliberately not called anywhere in
    // this test.
    window->layoutIfNeeded();
    ASSERT_EQ(bar->rightItemViews().size(), 1u);
    auto button = std::dynamic_pointer_cast<Button>(bar->rightItemViews().front());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), "保存");
    EXPECT_EQ(bar->titleLabel()->text(), "编辑简历");
    EXPECT_TRUE(driver.tap(button));
    EXPECT_EQ(saves, 1);

    // No layout pass follows these changes, so the tap itself must meet the disabled item: saves
    // stays at 1.
    save->title = "完成";
    save->enabled = false;
    driver.tap(button);
    EXPECT_EQ(saves, 1);
    // Asks for the normal state's title because the button is now disabled.
    EXPECT_EQ(button->titleForState(ControlStateNormal), "完成");

    auto titleView = std::make_shared<View>(Rect::make(0, 0, 100, 30));
    b->navigationItem().setRightBarButtonItem(nullptr);
    b->navigationItem().titleView = titleView;
    // Set on A, the screen underneath, since that is where the back button of B takes its text.
    a->navigationItem().backBarButtonItem = BarButtonItem::withTitle("返回");
    window->layoutIfNeeded();
    EXPECT_TRUE(bar->rightItemViews().empty());
    // The bar takes the view in as its direct subview and hides its own label instead of showing
    // both.
    EXPECT_EQ(titleView->superview(), bar);
    EXPECT_TRUE(bar->titleLabel()->isHidden());
    ASSERT_TRUE(bar->backButton());
    EXPECT_EQ(bar->backButton()->currentTitle(), "返回");
}

TEST_F(NavigationFixture, TheAppearanceObserverHearsEachScreenRightAfterItsWillCallsOncePerChange) {
    // Untitled screens are passed over. The controller gets no title here, so its own changes
    // leave no lines.
    ViewController::setAppearanceObserver([this](ViewController& screen, bool appearing) {
        if (!screen.title().empty())
            log.push_back(screen.title() + (appearing ? ".observedAppear" : ".observedDisappear"));
    });
    auto nav = NavigationController::withRootViewController(a);
    show(nav);

    nav->pushViewController(b, false);
    driver.settle();
    EXPECT_EQ(log, (Log{"B.didLoad", "B.willAppear", "B.observedAppear", "A.willDisappear",
                        "A.observedDisappear", "A.didDisappear", "B.didAppear"}));

    // A modal over the stack: the top screen goes once, however many containers pass it on.
    log.clear();
    nav->presentViewController(c, false);
    driver.settle();
    nav->dismissViewControllerAnimated(false);
    driver.settle();
    // The modal is presented on the controller and passed down to B; a second report on the way
    // would make the count 2.
    EXPECT_EQ(std::count(log.begin(), log.end(), "B.observedDisappear"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "B.observedAppear"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "C.observedAppear"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "C.observedDisappear"), 1);
    for (const char* screen : {"B", "C"}) {
        SCOPED_TRACE(screen);
        for (const char* call : {"Appear", "Disappear"}) {
            // Finds the will-line and expects the observer's line directly after it, for instance
            // B.willDisappear and then B.observedDisappear.
            const auto will = std::find(log.begin(), log.end(), std::string(screen) + ".will" + call);
            ASSERT_NE(will, log.end());
            // The line after is read next, so it has to exist.
            ASSERT_NE(will + 1, log.end());
            EXPECT_EQ(*(will + 1), std::string(screen) + ".observed" + call);
        }
    }
    // The observer is shared by all screens and its closure holds this fixture, so left in place
    // it would be called for later tests' screens after the fixture is gone.
    ViewController::setAppearanceObserver(nullptr);
}
