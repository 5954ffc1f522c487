/*
 * Drives views, controls, gesture recognisers, text entry and view controllers by hand: touches go
 * in through a window or the driver, and time moves by base::Clock::advance, so no test sleeps.
 * Handlers write to counters or logs local to the test, and mostly the whole log is compared, so a
 * call that is extra, absent or out of order fails. The clock and the notification centre are
 * shared by the whole process, so what a test leaves in them can reach the next one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

// Logs each appearance callback by name. The log is borrowed, so it must outlive the controller;
// the test declares its logs before the controllers for that reason.
struct AppearanceRecorder : ViewController {
    std::vector<std::string>* log;
    explicit AppearanceRecorder(std::vector<std::string>* l) : log(l) {}
    void viewDidLoad() override { log->push_back("didLoad"); }
    void viewWillAppear(bool) override { log->push_back("willAppear"); }
    void viewDidAppear(bool) override { log->push_back("didAppear"); }
    void viewWillDisappear(bool) override { log->push_back("willDisappear"); }
    void viewDidDisappear(bool) override { log->push_back("didDisappear"); }
};

// The least a view needs to count as text input: it accepts first responder and says that it takes
// text. The keyboard tests can then work without a TextField's own editing.
struct TextInput : View {
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    bool isTextInput() const override { return true; }
};

// A view that makes its parts in its constructor, as most of the app's views do: a control,
// a view with a tap recogniser, and a recogniser of its own.
struct PartsMadeInTheConstructor : View {
    std::shared_ptr<Control> button = std::make_shared<Control>(Rect::make(10, 10, 80, 40));
    std::shared_ptr<View> badge = std::make_shared<View>(Rect::make(10, 60, 80, 40));
    std::shared_ptr<TapGestureRecognizer> ownTap;
    int presses = 0;
    int badgeTaps = 0;
    int ownTaps = 0;

    // While this constructor runs no shared_ptr owns the view yet, so a part added here cannot be
    // handed one to its parent. The test below checks that superview() and the recogniser's view()
    // still give the owning pointer once make_shared has returned.
    explicit PartsMadeInTheConstructor(Rect frame) : View(frame) {
        addSubview(button);
        // The handlers here capture this bare, so a part that outlives the view must not be
        // pressed or tapped afterwards. The test that keeps such parts only reads their links.
        button->addTarget(nullptr, ControlEventTouchUpInside, [this](Control&) { ++presses; });
        badge->addGestureRecognizer(
            std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { ++badgeTaps; }));
        addSubview(badge);
        ownTap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { ++ownTaps; });
        addGestureRecognizer(ownTap);
    }
};

}  // namespace

TEST(View, SubviewsAddedInTheConstructorKnowTheirSuperviewAndWindowAndTakeTaps) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto view = std::make_shared<PartsMadeInTheConstructor>(Rect::make(0, 100, 375, 200));
    window->addSubview(view);
    EXPECT_EQ(view->button->superview(), view);
    EXPECT_EQ(view->badge->superviewPtr(), view.get());
    EXPECT_EQ(view->button->window(), window.get());
    EXPECT_EQ(view->ownTap->view(), view);
    // With nullptr the point comes out in the window's coordinates: the button's (10, 10) within a
    // view placed at (0, 100) gives (10, 110).
    EXPECT_EQ(view->button->convertPointToView({0, 0}, nullptr), (Point{10, 110}));

    ui::testing::Driver driver;
    // This point is (300, 150) in the view, right of both the button and the badge, which end at x
    // = 90, so only the view's own recogniser can take it.
    EXPECT_TRUE(driver.tapAt({300, 250}));
    EXPECT_EQ(view->ownTaps, 1);
    EXPECT_TRUE(driver.tap(view->button));
    EXPECT_EQ(view->presses, 1);
    EXPECT_TRUE(driver.tap(view->badge));
    EXPECT_EQ(view->badgeTaps, 1);

    // Parts held elsewhere outlive the view without pointing back at it.
    auto button = view->button;
    auto ownTap = view->ownTap;
    // Leaving the window comes before the reset, as a superview keeps its subviews alive. The
    // button still has its superview at this point but must already have lost its window.
    view->removeFromSuperview();
    EXPECT_EQ(button->window(), nullptr);
    view.reset();
    EXPECT_EQ(button->superview(), nullptr);
    EXPECT_EQ(button->superviewPtr(), nullptr);
    EXPECT_EQ(ownTap->view(), nullptr);
}

// endEditing(true) takes the field out of editing as a resign would, and the field edits again
// when tapped.
TEST(Keyboard, ForcedEndEditingEndsTheFieldsEditingAndATapEditsAgain) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto screen = std::make_shared<View>(Rect::make(0, 0, 375, 667));
    auto field = std::make_shared<TextField>(Rect::make(20, 100, 335, 40));
    window->addSubview(screen);
    screen->addSubview(field);
    std::vector<unsigned> events;
    // The handler is passed only the control, so each one copies the event it was registered for;
    // the log can then tell a begin from an end.
    for (unsigned event : {ControlEventEditingDidBegin, ControlEventEditingDidEnd})
        field->addTarget(nullptr, event, [&events, event](Control&) { events.push_back(event); });
    ui::testing::Driver driver;

    ASSERT_TRUE(driver.tap(field));
    ASSERT_TRUE(field->isEditing());
    EXPECT_TRUE(screen->endEditing(true));
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(window->isKeyboardVisible());
    // The whole list is compared, so an end sent twice, once by the forced ending and once by the
    // resign, would fail here.
    EXPECT_EQ(events, (std::vector<unsigned>{ControlEventEditingDidBegin, ControlEventEditingDidEnd}));

    ASSERT_TRUE(driver.tap(field));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(driver.typeText("138"));
    EXPECT_EQ(field->text(), "138");
    EXPECT_EQ(events, (std::vector<unsigned>{ControlEventEditingDidBegin, ControlEventEditingDidEnd,
                                             ControlEventEditingDidBegin}));

    // Another field taking over ends this one's editing too.
    auto next = std::make_shared<TextField>(Rect::make(20, 160, 335, 40));
    screen->addSubview(next);
    ASSERT_TRUE(driver.tap(next));
    EXPECT_TRUE(next->isEditing());
    EXPECT_FALSE(field->isEditing());
    // Only the first field has handlers, so the last entry has to be its own end and cannot come
    // from the field that took over.
    EXPECT_EQ(events.back(), ControlEventEditingDidEnd);
}

TEST(View, FrameBoundsCenterAndAutoresizing) {
    auto parent = std::make_shared<View>(Rect::make(0, 0, 100, 100));
    auto child = std::make_shared<View>(Rect::make(10, 10, 80, 20));
    child->setAutoresizingMask(AutoresizingFlexibleWidth);
    parent->addSubview(child);
    // The parent grows by 100 and only the child's width is flexible, so the width takes it all:
    // 80 becomes 180 while the origin and height stay. The centre follows as 10 + 180 / 2 = 100
    // and 10 + 20 / 2 = 20.
    parent->setFrame(Rect::make(0, 0, 200, 100));
    EXPECT_EQ(child->frame(), Rect::make(10, 10, 180, 20));
    EXPECT_EQ(child->center(), (Point{100, 20}));
    EXPECT_EQ(child->superview(), parent);
}

TEST(View, HitTestSkipsHiddenAndNonInteractiveAndHonoursTransformsAndBoundsOrigin) {
    auto window = std::make_shared<Window>();
    auto a = std::make_shared<View>(Rect::make(0, 0, 100, 100));
    auto b = std::make_shared<View>(Rect::make(0, 0, 50, 50));
    window->addSubview(a);
    a->addSubview(b);
    EXPECT_EQ(window->hitTest({10, 10}), b);
    b->setHidden(true);
    EXPECT_EQ(window->hitTest({10, 10}), a);
    b->setHidden(false);
    // A bounds origin of 40 adds 40 to y on the way into a. The window's (10, 5) becomes (10, 45),
    // inside b, which ends at 50; (10, 15) becomes (10, 55), past b but still in a.
    a->setBounds(Rect::make(0, 40, 100, 100));  // scrolled down by 40
    EXPECT_EQ(window->hitTest({10, 5}), b);
    EXPECT_EQ(window->hitTest({10, 15}), a);
    // The same shift the other way: b's origin is at 0 in a, and 0 - 40 puts it 40 above the
    // window's top.
    EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), (Point{0, -40}));
}

TEST(Touches, TapOnAControlSendsTouchDownAndUpInsideOnceAncestorTapDoesNotSteal) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto container = std::make_shared<View>(Rect::make(0, 0, 375, 667));
    auto button = std::make_shared<Control>(Rect::make(100, 100, 80, 40));
    window->addSubview(container);
    container->addSubview(button);
    int containerTaps = 0;
    std::vector<unsigned> events;
    container->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& r) {
        // Only the Ended state is counted, so any other state the recogniser reports cannot pass
        // for a second tap.
        if (r.state() == GestureState::Ended) ++containerTaps;
    }));
    button->addTarget(nullptr, ControlEventTouchDown,
                      [&](Control&) { events.push_back(ControlEventTouchDown); });
    button->addTarget(nullptr, ControlEventTouchUpInside,
                      [&](Control&) { events.push_back(ControlEventTouchUpInside); });
    // This touch lies inside the button and also inside the container, whose recogniser must stay
    // silent. The later one at (20, 400) misses the button, which shows that the recogniser does
    // work when no control claims the touch.
    window->touchBegan(1, {120, 120});
    window->touchEnded(1, {120, 120});
    EXPECT_EQ(events, (std::vector<unsigned>{ControlEventTouchDown, ControlEventTouchUpInside}));
    EXPECT_EQ(containerTaps, 0);
    window->touchBegan(1, {20, 400});
    window->touchEnded(1, {20, 400});
    EXPECT_EQ(containerTaps, 1);
}

// Two nested views with a tap each: the inner one's tap acts alone, unless a delegate lets the
// outer one recognise together with it; a touch outside the inner view is the outer's.
TEST(Touches, NestedTapsActInnermostFirstAndAloneUnlessAllowedTogether) {
    struct Together : GestureRecognizerDelegate {
        bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
            return true;
        }
    };
    for (bool together : {false, true}) {
        SCOPED_TRACE(together ? "allowed together" : "alone");
        auto window = std::make_shared<Window>();
        auto outer = std::make_shared<View>(Rect::make(0, 0, 300, 300));
        auto inner = std::make_shared<View>(Rect::make(50, 50, 60, 60));
        window->addSubview(outer);
        outer->addSubview(inner);
        std::vector<std::string> taps;
        auto outerTap =
            std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { taps.push_back("outer"); });
        auto delegate = std::make_shared<Together>();
        // Only the outer recogniser gets the delegate, so consent from one side has to be enough.
        // The local pointer keeps the delegate alive for the whole pass, whoever else holds it.
        if (together) outerTap->setDelegate(delegate);
        outer->addGestureRecognizer(outerTap);
        inner->addGestureRecognizer(
            std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { taps.push_back("inner"); }));

        window->touchBegan(1, {70, 70});
        window->touchEnded(1, {70, 70});
        // The outer recogniser was added first, yet "inner" has to come first: the order follows
        // the nesting of the views and not the order of adding.
        EXPECT_EQ(taps, together ? (std::vector<std::string>{"inner", "outer"})
                                 : std::vector<std::string>{"inner"});
        taps.clear();
        window->touchBegan(2, {200, 200});
        window->touchEnded(2, {200, 200});
        EXPECT_EQ(taps, std::vector<std::string>{"outer"});
    }
}

TEST(Touches, LongPressBeginsAfterItsDurationOnTheClock) {
    auto window = std::make_shared<Window>();
    auto view = std::make_shared<View>(Rect::make(0, 0, 100, 100));
    window->addSubview(view);
    std::vector<GestureState> states;
    auto press = std::make_shared<LongPressGestureRecognizer>(
        [&](GestureRecognizer& r) { states.push_back(r.state()); });
    press->minimumPressDuration = 0.5;
    view->addGestureRecognizer(press);
    window->touchBegan(1, {10, 10});
    // 0.4 s falls short of the 0.5 s set above, so nothing may be reported yet. The next 0.2 s
    // brings the hold to 0.6 s, and the lift then adds Ended after Began.
    base::Clock::advance(0.4);
    EXPECT_TRUE(states.empty());
    base::Clock::advance(0.2);
    window->touchEnded(1, {10, 10});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));
}

// A long press that began on the clock wins the touch: a tap on the same view, whichever was
// added first, does not fire when the finger lifts; a short touch is a tap alone.
TEST(Touches, ALongPressThatBeganOnTheClockKeepsTheTapFromFiringOnTheLift) {
    for (bool tapFirst : {false, true}) {
        SCOPED_TRACE(tapFirst ? "tap added first" : "long press added first");
        auto window = std::make_shared<Window>();
        auto view = std::make_shared<View>(Rect::make(0, 0, 100, 100));
        window->addSubview(view);
        std::vector<std::string> events;
        auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& r) {
            // Every state but Began is logged under one name, so a press that reports failure on
            // the short touch below would show up there instead of going unnoticed.
            events.push_back(r.state() == GestureState::Began ? "press began" : "press other");
        });
        auto tap =
            std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { events.push_back("tap"); });
        if (tapFirst) view->addGestureRecognizer(tap);
        view->addGestureRecognizer(press);
        if (!tapFirst) view->addGestureRecognizer(tap);

        window->touchBegan(1, {10, 10});
        // The press keeps its default duration here, so the test relies on 0.6 s being long enough
        // for it and 0.1 s being too short.
        base::Clock::advance(0.6);
        window->touchEnded(1, {10, 10});
        EXPECT_EQ(events, (std::vector<std::string>{"press began", "press other"}));

        events.clear();
        window->touchBegan(2, {10, 10});
        base::Clock::advance(0.1);
        window->touchEnded(2, {10, 10});
        EXPECT_EQ(events, std::vector<std::string>{"tap"});
    }
}

TEST(ViewController, AppearanceOrderUnderWindowAndModal) {
    // Each controller has its own log, so the order within each is fixed while the order of the
    // root's calls against the modal's is left open.
    std::vector<std::string> log, modalLog;
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<AppearanceRecorder>(&log);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (std::vector<std::string>{"didLoad", "willAppear", "didAppear"}));
    log.clear();
    auto modal = std::make_shared<AppearanceRecorder>(&modalLog);
    bool presented = false;
    root->presentViewController(modal, true, [&] { presented = true; });
    EXPECT_FALSE(presented);  // never inside the call
    // The completion and the callbacks of both controllers are checked only after the clock has
    // moved, as an animated presentation finishes in time and not in the call. The 0.3 s must
    // cover the whole animation, here and at the dismissal.
    base::Clock::advance(0.3);
    EXPECT_TRUE(presented);
    EXPECT_EQ(log, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    EXPECT_EQ(modalLog, (std::vector<std::string>{"didLoad", "willAppear", "didAppear"}));
    log.clear();
    modal->dismissViewControllerAnimated(true);
    base::Clock::advance(0.3);
    // No "didLoad" this time: the root's view stayed loaded beneath the modal, so coming back only
    // repeats the appearance pair.
    EXPECT_EQ(log, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_EQ(modal->view()->superview(), nullptr);
    // Out of the hierarchy, the modal's view still belongs to its controller, which the local
    // pointer keeps alive.
    EXPECT_EQ(modal->view()->owningViewController(), modal);
}

TEST(Keyboard, TextInputBecomingFirstResponderPostsShowAndHide) {
    auto window = std::make_shared<Window>();
    auto field = std::make_shared<TextInput>(Rect::make(0, 0, 100, 30));
    window->addSubview(field);
    std::vector<std::string> names;
    Rect end;
    for (auto* name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification}) {
        base::NotificationCenter::defaultCenter().addObserver(this, name, [&](const base::Notification& n) {
            names.push_back(n.name);
            end = n.value<Rect>("endFrame");
        });
    }
    EXPECT_TRUE(field->becomeFirstResponder());
    // The keyboard sits at the bottom of a screen 667 high: 667 - 258 = 409 is its top. This is
    // checked before editing ends, because the hide notification overwrites end.
    EXPECT_EQ(end, Rect::make(0, 667 - 258, 375, 258));
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_EQ(names,
              (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardWillHideNotification}));
    // The centre outlives the test and the handlers refer to its locals, so they must be removed
    // before it returns. The checks above are EXPECTs, which carry on after a failure, so this
    // line is still reached.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST(View, AnimationCompletionRunsAfterDurationNeverInsideTheCall) {
    auto v = std::make_shared<View>();
    bool done = false;
    View::animate(
        0.25, [&] { v->setAlpha(0); }, [&](bool) { done = true; });
    // The animated value reads as its final one straight after the call; only the completion waits
    // for the clock, and exactly 0.25 s is enough to bring it.
    EXPECT_EQ(v->alpha(), 0);
    EXPECT_FALSE(done);
    base::Clock::advance(0.25);
    EXPECT_TRUE(done);
}

TEST(Keyboard, RemovingAViewThatHoldsTheFirstResponderClearsIt) {
    auto window = std::make_shared<Window>();
    auto screen = std::make_shared<View>(Rect::make(0, 0, 375, 667));
    auto field = std::make_shared<TextInput>(Rect::make(0, 0, 100, 30));
    window->addSubview(screen);
    screen->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The view removed is the parent of the first responder, so the window has to look through the
    // whole subtree. The field itself lives on in the local pointer, so its destruction cannot be
    // what clears it.
    screen->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(window->isKeyboardVisible());
}

TEST(View, APushTransitionRunsForItsDurationOnTheClockAndAnotherReplacesIt) {
    // On the manual clock time stands still between advances, so the end of the transition can be
    // tested to the hundredth: at 0.49 s it runs, at 0.5 s it is over.
    base::Clock::useManual();
    View view(Rect::make(0, 0, 375, 667));
    EXPECT_FALSE(view.hasRunningTransition());

    View::addPushTransition(view, TransitionSubtype::FromTop, 0.5);
    ASSERT_TRUE(view.layer().transition.has_value());
    EXPECT_EQ(view.layer().transition->subtype, TransitionSubtype::FromTop);
    EXPECT_TRUE(view.hasRunningTransition());
    base::Clock::advance(0.49);
    EXPECT_TRUE(view.hasRunningTransition());
    base::Clock::advance(0.01);
    EXPECT_FALSE(view.hasRunningTransition());

    View::addPushTransition(view, TransitionSubtype::FromBottom, 0.5);
    EXPECT_EQ(view.layer().transition->subtype, TransitionSubtype::FromBottom);
    EXPECT_TRUE(view.hasRunningTransition());
    // The clock has not moved since the previous transition began, so that one would still have
    // its full 0.5 s. That none runs now shows that the new one took its place, and that a
    // negative duration is over at once.
    View::addPushTransition(view, TransitionSubtype::FromLeft, -1);
    EXPECT_FALSE(view.hasRunningTransition());
}
