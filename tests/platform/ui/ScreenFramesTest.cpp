// The window paints only where the drawing changed: a still screen paints nothing, a caret's blink
// its own rectangle, and every change the part of the screen it reaches, with the pixels the whole
// screen painted anew would have there.
#include "platform/ui/ScreenFrames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/FramePacing.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

// A form as the app's screens build them: a title, a field, a note with a caret, a picture, a
// rounded card with a shadow and a border, half-transparent badge, a list.
struct Form {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Label> title = std::make_shared<Label>(Rect::make(20, 30, 335, 24));
    std::shared_ptr<TextField> name = std::make_shared<TextField>(Rect::make(20, 70, 335, 40));
    std::shared_ptr<TextView> note = std::make_shared<TextView>(Rect::make(20, 120, 335, 100));
    std::shared_ptr<ImageView> logo = std::make_shared<ImageView>(Rect::make(20, 240, 60, 60));
    std::shared_ptr<View> card = std::make_shared<View>(Rect::make(100, 240, 200, 80));
    std::shared_ptr<Label> badge = std::make_shared<Label>(Rect::make(150, 230, 40, 20));
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect::make(0, 340, 375, 300));
    std::vector<std::shared_ptr<Label>> rows;

    Form() {
        window->setBackgroundColor(Color::white());
        title->setText("自我介绍");
        name->setText("王珊");
        note->font = Font::systemFont(15);
        note->setText("五年珠宝设计经验，擅长黄金和钻石首饰。");
        logo->setImage(Image::withColor(Color::rgb255(200, 160, 60), {60, 60}));
        card->setBackgroundColor(Color::rgb255(240, 240, 250));
        card->layer().cornerRadius = 8;
        card->layer().borderWidth = 1;
        card->layer().borderColor = Color::gray();
        card->layer().shadowColor = Color::black();
        card->layer().shadowOpacity = 0.3;
        badge->setText("新");
        badge->setBackgroundColor(Color::rgb255(230, 60, 60));
        badge->setAlpha(0.6);
        list->setContentSize({375, 1200});
        for (int i = 0; i < 30; ++i) {
            auto row = std::make_shared<Label>(Rect::make(15, 40.0 * i, 345, 40));
            row->setText("第" + std::to_string(i + 1) + "条 珠宝设计助理");
            list->addSubview(row);
            rows.push_back(row);
        }
        for (const auto& view : std::vector<std::shared_ptr<View>>{title, name, note, logo, card, badge, list})
            window->addSubview(view);
        window->makeKeyAndVisible();
    }
    std::vector<const View*> windows() const { return {window.get()}; }
};

double areaOf(const std::vector<Rect>& rects) {
    double sum = 0;
    for (const Rect& r : rects) sum += r.width() * r.height();
    return sum;
}

// The pixels of the whole screen painted anew.
std::vector<uint32_t> wholeFrame(const Form& form) {
    ScreenFrames fresh(375, 667);
    (void)fresh.draw(form.windows());
    return fresh.pixels();
}

}  // namespace

TEST(ScreenFrames, AStillScreenPaintsNothingAndACaretsBlinkPaintsTheCaret) {
    Form form;
    ui::testing::Driver driver;
    ASSERT_TRUE(driver.tap(form.note));
    ScreenFrames frames(375, 667);
    EXPECT_EQ(frames.draw(form.windows()), std::vector<Rect>{Rect::make(0, 0, 375, 667)});
    // The labels, the field and the note keep their layouts: a still frame lays no text out.
    const uint64_t laidOut = TextLayout::queriesMade().bytesLaidOut;
    EXPECT_TRUE(frames.draw(form.windows()).empty());
    EXPECT_EQ(TextLayout::queriesMade().bytesLaidOut, laidOut);

    // The caret's next phase: only where it stands is painted, as a whole frame would paint it.
    const Rect caret = form.note->convertRectToView(
        form.note->caretRectForPosition(form.note->selectedRange().location), nullptr);
    base::Clock::advance(KeyInput::kCaretBlinkSeconds);
    base::RunLoop::main().runUntilIdle();
    const auto painted = frames.draw(form.windows());
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].intersection(caret), caret);
    EXPECT_LE(areaOf(painted), (caret.width() + 4) * (caret.height() + 4));
    EXPECT_TRUE(frames.pixels() == wholeFrame(form));
    EXPECT_TRUE(frames.draw(form.windows()).empty());
}

TEST(ScreenFrames, EachChangePaintsWhereItShowsWithTheWholeFramesPixels) {
    const struct {
        const char* what;
        std::function<void(Form&)> change;
        double mostArea;  // of the screen's
    } cases[] = {
        {"a label's text", [](Form& f) { f.title->setText("自我评价"); }, 0.05},
        {"a background colour", [](Form& f) { f.card->setBackgroundColor(Color::rgb255(250, 230, 230)); }, 0.1},
        {"a view moved", [](Form& f) { f.logo->setFrame(Rect::make(30, 250, 60, 60)); }, 0.05},
        {"a view taken away", [](Form& f) { f.card->removeFromSuperview(); }, 0.1},
        {"a view shown over another", [](Form& f) { f.window->sendSubviewToBack(f.badge.get()); }, 0.05},
        {"a transparency changed", [](Form& f) { f.badge->setAlpha(0.3); }, 0.05},
        {"a picture changed", [](Form& f) { f.logo->setImage(Image::withColor(Color::black(), {60, 60})); }, 0.05},
        {"a list scrolled", [](Form& f) { f.list->setContentOffset({0, 40}); }, 0.5},
        {"a view turned", [](Form& f) { f.logo->setTransform(AffineTransform::rotation(0.3)); }, 0.05},
        {"a field's text", [](Form& f) { f.name->setText("王珊珊"); }, 0.07},
        {"text typed in the note, which scrolls",
         [](Form& f) {
             ui::testing::Driver driver;
             driver.typeText("\n熟悉镶嵌工艺。\n熟悉手绘和电脑制图。\n能独立完成设计。\n会英语。\n会日语。");
             ASSERT_GT(f.note->contentOffset().y, 0);
         },
         0.15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Form form;
        ui::testing::Driver driver;
        // The note is edited from the start, its keyboard up.
        ASSERT_TRUE(driver.tap(form.note));
        ScreenFrames frames(375, 667);
        (void)frames.draw(form.windows());
        c.change(form);
        const auto painted = frames.draw(form.windows());
        EXPECT_FALSE(painted.empty());
        EXPECT_LE(areaOf(painted), c.mostArea * 375 * 667);
        EXPECT_TRUE(frames.pixels() == wholeFrame(form));
    }
}

// The shell's loop on the test clock for a minute: the window turns when something ran, as the
// shell does, and paints only what changed.
TEST(ScreenFrames, AMinuteOfAStillFormWithACaretPaintsTheCaretAlone) {
    Form form;
    ui::testing::Driver driver;
    auto& loop = base::RunLoop::main();
    // Work that changes nothing on screen, as the app's polls: every three seconds.
    int polls = 0;
    auto poll = base::Timer::scheduledOn(loop, 3, true, [&](base::Timer&) { ++polls; });
    for (const bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "a caret blinking" : "no caret");
        if (editing)
            ASSERT_TRUE(driver.tap(form.note));
        else
            form.note->resignFirstResponder();
        driver.settle();
        FramePacing pacing(loop);
        ScreenFrames frames(375, 667);
        (void)pacing.turn(true);
        (void)frames.draw(form.windows());
        const Rect caret = form.note->convertRectToView(
            form.note->caretRectForPosition(form.note->selectedRange().location), nullptr);
        const int pollsBefore = polls;
        const double end = base::Clock::uptime() + 60;
        uint64_t turnsDrawn = 0;
        while (base::Clock::uptime() < end) {
            const double wait = pacing.secondsToWait();
            ASSERT_GE(wait, 0) << "a still screen waits for the loop's next timer";
            base::Clock::advance(std::max(wait, 0.001));
            if (!pacing.turn(false)) continue;
            ++turnsDrawn;
            for (const Rect& area : frames.draw(form.windows())) {
                ASSERT_TRUE(editing);
                EXPECT_EQ(area.intersection(caret), caret);
                EXPECT_LE(area.width() * area.height(), (caret.width() + 4) * (caret.height() + 4));
            }
        }
        EXPECT_GE(polls - pollsBefore, 19);
        EXPECT_GE(turnsDrawn, 19u);
        // Two phases a second while the caret blinks; nothing without it.
        const auto counts = frames.counts();
        if (editing) {
            EXPECT_GE(counts.framesPainted, 110u);
            EXPECT_LE(counts.framesPainted, 122u);
        } else {
            EXPECT_EQ(counts.framesPainted, 1u);  // the first frame
        }
    }
    poll->invalidate();
}
