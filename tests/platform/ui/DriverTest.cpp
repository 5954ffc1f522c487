/*
 * Tests the driver that plays a person at the screen: it finds views, taps, types, slides and
 * scrolls, and reads back what is visible. Most tests share a small sign-in screen inside a
 * navigation controller, settled before the test begins, and add their own views on top. Actions
 * go through the window and are checked by their effect on the views, on recording delegates or on
 * notifications. The screen tree, a text listing of what is shown, is parsed back into rows and
 * compared with the views, both in memory and as the file its writer leaves on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/ScreenTreeWriter.h"
#include "tests/support/TestEnvironment.h"

using namespace ui;

namespace {

// A small sign-in screen: a phone field, a code field, a button and a status line.
struct SignIn : ViewController {
    // The frames matter to the tests below. The phone field spans 100 to 140 and the code field
    // starts at 150, so a cover from 90 to 150 hides the first and spares the second.
    std::shared_ptr<TextField> phone = std::make_shared<TextField>(Rect::make(20, 100, 335, 40));
    std::shared_ptr<TextField> code = std::make_shared<TextField>(Rect::make(20, 150, 335, 40));
    std::shared_ptr<Button> submit = Button::make(ButtonType::Custom, Rect::make(20, 220, 335, 44));
    std::shared_ptr<Label> status = std::make_shared<Label>(Rect::make(20, 280, 335, 20));
    // The hint and the side label share one line at y 60, which lets the reading order be checked
    // from left to right as well as downwards.
    std::shared_ptr<Label> hint = std::make_shared<Label>(Rect::make(20, 60, 100, 20));
    std::shared_ptr<Label> side = std::make_shared<Label>(Rect::make(200, 60, 100, 20));

    // The same text as the button's title, so a search for "登录" has two matches.
    SignIn() { setTitle("登录"); }
    void viewDidLoad() override {
        phone->setPlaceholder(std::string("手机号"));
        code->setPlaceholder(std::string("验证码"));
        submit->setTitle("登录");
        submit->setAccessibilityLabel("submit");
        submit->setTag(42);
        hint->setText("欢迎");
        side->setText("注册");
        // An empty label adds nothing to the visible texts until the button is pressed.
        status->setText("");
        for (auto v : std::vector<std::shared_ptr<View>>{phone, code, submit, status, hint, side})
            view()->addSubview(v);
        // The message tells whether typed text really reached the phone field: an empty field asks
        // for a number, a filled one reports sending. The handler captures the screen itself,
        // which owns the button.
        submit->addTarget(this, ControlEventTouchUpInside, [this](Control&) {
            status->setText(phone->text().empty() ? "请输入手机号" : "已发送");
        });
    }
};

struct DriverFixture : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<SignIn> screen = std::make_shared<SignIn>();
    // Declared after the screen because members are built in order and this one needs it.
    std::shared_ptr<NavigationController> nav = NavigationController::withRootViewController(screen);
    ui::testing::Driver driver;
    void SetUp() override {
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Lets the first layout finish, so that views have their places before a test looks for
        // them.
        driver.settle();
    }
};

}  // namespace

TEST(View, EachWidgetSaysItsOwnTextAndAPlainViewNone) {
    auto label = std::make_shared<Label>();
    label->setText("plain");
    auto attributed = std::make_shared<Label>();
    attributed->setText("plain");
    // Replaces the plain text set just before, so the label must report "styled".
    attributed->setAttributedText(AttributedString("styled"));
    auto button = Button::make();
    button->setTitle("关注");
    button->setTitle("已关注", ControlStateSelected);
    // The title reported follows the state: once selected, the button says "已关注" and no longer
    // "关注".
    button->setSelected(true);
    auto untitled = Button::make();
    auto empty = std::make_shared<TextField>();
    empty->setPlaceholder(std::string("手机号"));
    auto typed = std::make_shared<TextField>();
    typed->setPlaceholder(std::string("手机号"));
    typed->setText("138");
    auto textView = std::make_shared<TextView>();
    textView->setText("多行\n文字");
    struct Case {
        const char* name;
        std::shared_ptr<View> view;
        std::string text;
        std::optional<std::string> placeholder;
        bool drawnBySubview;
    };
    // A placeholder stands in for the text only while a field is empty. The typed field says
    // "138", yet its placeholder can still be asked for separately.
    const Case cases[] = {
        {"label", label, "plain", std::nullopt, false},
        {"attributed label", attributed, "styled", std::nullopt, false},
        {"button: the current state's title", button, "已关注", std::nullopt, true},
        {"untitled button", untitled, "", std::nullopt, true},
        {"empty field: its placeholder", empty, "手机号", "手机号", false},
        {"typed field", typed, "138", "手机号", false},
        {"text view", textView, "多行\n文字", std::nullopt, false},
        {"plain view", std::make_shared<View>(), "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.view->accessibilityText(), c.text);
        EXPECT_EQ(c.view->placeholderText(), c.placeholder);
        // Tells whether a subview draws the widget's text. This holds for a button even without a
        // title, while labels, fields and text views draw their own.
        EXPECT_EQ(c.view->textSubview() != nullptr, c.drawnBySubview);
    }
    EXPECT_EQ(button->textSubview(), button->titleLabel().get());
}

TEST_F(DriverFixture, FindsViewsByTextClassLabelAndTagAndPrefersTheButtonOverTheTitle) {
    EXPECT_EQ(driver.findByText("手机号"), screen->phone);  // a placeholder counts
    EXPECT_EQ(driver.findByAccessibilityLabel("submit"), screen->submit);
    EXPECT_EQ(driver.findByTag(42), screen->submit);
    EXPECT_EQ(driver.findAllByClassName("TextField").size(), 2u);
    EXPECT_EQ(driver.findByClassName("NavigationBar"), nav->navigationBar());
    EXPECT_EQ(driver.findAllByText("登录").size(), 2u);  // the bar's title and the button
    EXPECT_EQ(driver.findByText("不存在"), nullptr);

    // "登录" is both the title and the button: a person taps the button.
    EXPECT_TRUE(driver.tapText("登录"));
    // This message can only come from the button's action with an empty phone field, so the tap
    // went to the button and not to the bar's title.
    EXPECT_EQ(screen->status->text(), "请输入手机号");
}

TEST_F(DriverFixture, TypesKeystrokeByKeystrokeIntoTheFocusedField) {
    int changes = 0;
    // The last argument limits the observer to the phone field's own notifications. The handler
    // refers to a local counter, so it has to be removed before the test returns.
    base::NotificationCenter::defaultCenter().addObserver(
        this, kTextFieldTextDidChangeNotification, [&](const base::Notification&) { ++changes; },
        screen->phone.get());
    EXPECT_FALSE(driver.typeText("x"));  // nothing focused
    EXPECT_TRUE(driver.tap(screen->phone));
    EXPECT_TRUE(screen->phone->isFirstResponder());
    EXPECT_TRUE(driver.typeText("138😀"));
    EXPECT_EQ(screen->phone->text(), "138😀");
    // One change for each character typed: three digits and the emoji, which is a single keystroke
    // although it takes four bytes in UTF-8. The count is read before the text is cleared.
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(driver.clearText());
    EXPECT_EQ(screen->phone->text(), "");
    // Goes into the same field without another tap, as clearing the text leaves the focus where it
    // was.
    driver.typeText("13800000000");
    driver.tapText("登录");
    EXPECT_EQ(screen->status->text(), "已发送");
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(DriverFixture, ReadsVisibleTextsInReadingOrderWithoutWhatIsCovered) {
    // Top to bottom, then left to right: the bar's title, the two labels on one line, the two
    // placeholders and the button. The status label is empty and does not appear.
    EXPECT_EQ(driver.visibleTexts(),
              (std::vector<std::string>{"登录", "欢迎", "注册", "手机号", "验证码", "登录"}));
    screen->side->setHidden(true);
    auto cover = std::make_shared<View>(Rect::make(0, 90, 375, 60));
    cover->setBackgroundColor(Color::white());
    // Added last, so it lies above the fields. Being opaque, it takes the phone field's
    // placeholder out of the texts.
    screen->view()->addSubview(cover);
    EXPECT_EQ(driver.visibleTexts(), (std::vector<std::string>{"登录", "欢迎", "验证码", "登录"}));
    cover->setBackgroundColor(Color::white(1, 0.5));  // see-through
    EXPECT_TRUE(driver.hasText("手机号"));

    // A modal over the screen hides all of it.
    auto modal = std::make_shared<ViewController>();
    nav->presentViewController(modal, true);
    // The modal is presented with animation, so the screen below counts as covered only once that
    // has run its course.
    driver.settle();
    // The modal has no texts of its own, so nothing is left to read.
    EXPECT_TRUE(driver.visibleTexts().empty());
    EXPECT_FALSE(driver.tapText("欢迎"));

    // Unlike visibleTexts(), the dump also lists what the modal covers. Its frames are relative to
    // the superview: the phone field keeps the 20, 100 it was created with, although the bar moves
    // it further down in the window.
    const std::string tree = driver.dump();
    EXPECT_NE(tree.find("NavigationBar (0, 0, 375, 64)"), std::string::npos);
    EXPECT_NE(tree.find("TextField (20, 100, 335, 40) \"手机号\""), std::string::npos);
    EXPECT_NE(tree.find("<NavigationController>"), std::string::npos);
}

TEST_F(DriverFixture, LongPressAndSwipeRunOnTheClock) {
    int began = 0, swiped = 0;
    double beganAt = 0;
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& r) {
        if (r.state() == GestureState::Began) {
            ++began;
            beganAt = base::Clock::uptime();
        }
    });
    // A label takes no touches until this is switched on, and its recogniser would never hear of
    // the press.
    screen->hint->setUserInteractionEnabled(true);
    screen->hint->addGestureRecognizer(press);
    const double start = base::Clock::uptime();
    // Holds for longer than the half second the recogniser waits, so the press begins while the
    // finger is still down.
    EXPECT_TRUE(driver.longPress(screen->hint, 0.6));
    EXPECT_EQ(began, 1);
    // So narrow a tolerance works because both moments are read from base::Clock, and not from the
    // time the test takes to run.
    EXPECT_NEAR(beganAt - start, 0.5, 1e-6);

    auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++swiped; });
    swipe->direction = SwipeLeft;
    screen->view()->addGestureRecognizer(swipe);
    // True because the swipe was carried out, not because something answered it. The recogniser
    // accepts only the left direction, so its count stays at 0.
    EXPECT_TRUE(driver.swipe(screen->view(), ui::testing::Direction::Right));
    EXPECT_EQ(swiped, 0);
    EXPECT_TRUE(driver.swipe(screen->view(), ui::testing::Direction::Left));
    EXPECT_EQ(swiped, 1);
}

TEST_F(DriverFixture, SnapshotsGoToTheNamedFolderOnly) {
    // Without the variable there is no folder to write to, and the call must return false.
    unsetenv("KQX_SNAPSHOTS");
    EXPECT_FALSE(driver.snapshot("login"));
    const std::string folder = kqx::testing::sandboxHome() + "/snapshots";
    std::filesystem::create_directories(folder);
    setenv("KQX_SNAPSHOTS", folder.c_str(), 1);
    EXPECT_TRUE(driver.snapshot("../login"));  // the name cannot leave the folder
    // The environment belongs to the whole process, so the variable is taken away again before
    // later tests run.
    unsetenv("KQX_SNAPSHOTS");
    // The "../" of the name has become "_", which keeps the file directly in the folder.
    EXPECT_TRUE(std::filesystem::exists(folder + "/_login.png"));
    // A size above 100 bytes rules out an empty file or a bare header.
    EXPECT_GT(std::filesystem::file_size(folder + "/_login.png"), 100u);
}

namespace {

// One line of Driver::screenTree(), its fields split at the tabs.
struct TreeRow {
    std::string label, className;
    double x = 0, y = 0, width = 0, height = 0;
    // True if a touch on the view would be taken. It is written as "1" in the line.
    bool touches = false;
    std::string text;
};

// Turns the tree's text into rows, passing over empty lines and those that start with '#'. A line
// with the wrong number of fields fails the test but is then skipped, so the remaining rows can
// still be examined.
std::vector<TreeRow> parseScreenTree(const std::string& tree) {
    std::vector<TreeRow> rows;
    std::istringstream lines(tree);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        size_t start = 0;
        // Each tab found closes a field, and the next one starts right behind it.
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        // The text after the last tab is added even when empty. A view without text therefore
        // still yields eight fields from its seven tabs.
        fields.push_back(line.substr(start));
        if (fields.size() != 8) {
            // Records the failure without leaving the function. A fatal assertion could not be
            // used here, since the function returns a value.
            ADD_FAILURE() << "a line of " << fields.size() << " fields: " << line;
            continue;
        }
        rows.push_back({fields[0], fields[1], std::stod(fields[2]), std::stod(fields[3]), std::stod(fields[4]),
                        std::stod(fields[5]), fields[6] == "1", fields[7]});
    }
    return rows;
}

// Returns a copy of the first row with this label, or nothing. Tests use the empty result to show
// that a view is not on screen.
std::optional<TreeRow> rowLabelled(const std::vector<TreeRow>& rows, const std::string& label) {
    for (auto& row : rows)
        if (row.label == label) return row;
    return std::nullopt;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(DriverFixture, TheScreenTreeListsWhatIsOnScreenWithWindowFramesAndWhetherItTakesTouches) {
    screen->hint->setAccessibilityLabel("hint");
    screen->phone->setAccessibilityLabel("phone");
    screen->side->setAccessibilityLabel("side");
    screen->status->setAccessibilityLabel("status");
    auto rows = parseScreenTree(driver.screenTree());
    ASSERT_FALSE(rows.empty());
    // The window comes first, as the root of everything listed after it.
    EXPECT_EQ(rows.front().className, "Window");

    auto submit = rowLabelled(rows, "submit");
    ASSERT_TRUE(submit);
    // The tree gives frames in window coordinates, so the button's bounds are converted before
    // comparing, unlike the superview frames of dump().
    const Rect inWindow = screen->submit->convertRectToView(screen->submit->bounds(), nullptr);
    EXPECT_EQ(submit->className, "Button");
    EXPECT_EQ((Rect::make(submit->x, submit->y, submit->width, submit->height)), inWindow);
    EXPECT_TRUE(submit->touches);
    EXPECT_EQ(submit->text, "登录");
    EXPECT_EQ(rowLabelled(rows, "phone")->text, "手机号");
    // A bar's item view without a name of its own (the app's image buttons) is named by its
    // side, as the screens' outlets name theirs.
    auto back = Button::make(ButtonType::Custom, Rect::make(0, 0, 30, 30));
    screen->navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(back));
    driver.settle();
    rows = parseScreenTree(driver.screenTree());
    ASSERT_TRUE(rowLabelled(rows, "leftBarButtonItem")) << driver.dump();
    EXPECT_TRUE(rowLabelled(rows, "leftBarButtonItem")->touches);
    // Touches stop at a view that takes none, and at its subviews.
    screen->hint->setUserInteractionEnabled(false);
    // This view would take touches by itself, so the 0 in its row comes from its parent.
    auto inner = std::make_shared<View>(Rect::make(0, 0, 10, 10));
    inner->setAccessibilityLabel("inner");
    screen->hint->addSubview(inner);
    rows = parseScreenTree(driver.screenTree());
    EXPECT_FALSE(rowLabelled(rows, "hint")->touches);
    EXPECT_FALSE(rowLabelled(rows, "inner")->touches);

    // What a person cannot see or touch says so; texts keep to their line.
    screen->submit->setEnabled(false);
    screen->side->setHidden(true);
    screen->status->setText("第一行\n第二行\t\\");
    auto cover = std::make_shared<View>(Rect::make(0, 90, 375, 60));  // over the phone field
    cover->setBackgroundColor(Color::white());
    screen->view()->addSubview(cover);
    rows = parseScreenTree(driver.screenTree());
    // A disabled button is still visible, so it keeps its row and only loses its touches. The
    // hidden label and the fully covered field have no row at all.
    EXPECT_FALSE(rowLabelled(rows, "submit")->touches);
    EXPECT_FALSE(rowLabelled(rows, "side"));
    EXPECT_FALSE(rowLabelled(rows, "phone"));
    // Line breaks, tabs and backslashes are written as escapes. Unescaped, this text would split
    // its row into two lines and add a field, and the parser's count of eight would fail.
    EXPECT_EQ(rowLabelled(rows, "status")->text, "第一行\\n第二行\\t\\\\");

    // A modal over the screen: only what it shows.
    auto modal = std::make_shared<ViewController>();
    nav->presentViewController(modal, true);
    driver.settle();
    // The tree is a snapshot, so it has to be taken again after each change to the screen.
    rows = parseScreenTree(driver.screenTree());
    EXPECT_FALSE(rowLabelled(rows, "status"));
    EXPECT_FALSE(rowLabelled(rows, "hint"));
}

// The tree's frames are the parts of the views a person could see, as shownRectInWindow() finds
// them: clipped by every clipping view around them, at their scroll offsets and transforms.
TEST_F(DriverFixture, TheScreenTreesFramesAreTheViewsShownParts) {
    // Cuts off whatever reaches outside its 300 by 150 points.
    auto card = std::make_shared<View>(Rect::make(10, 200, 300, 150));
    card->setClipsToBounds(true);
    // Starts 20 points left of the card, so its rows are cut by the card on the left as well as by
    // the list itself.
    auto list = std::make_shared<ScrollView>(Rect::make(-20, 20, 280, 100));
    list->setContentSize({280, 400});
    // Shows the content from 35 to 135. Row 0 ends at 30 and is gone, row 1 keeps its last 25
    // points, rows 2 and 3 are whole, and row 4 shows its first 15.
    list->setContentOffset({0, 35});
    card->addSubview(list);
    auto scaled = std::make_shared<View>(Rect::make(0, 0, 100, 30));
    // The inner view added below measures 40 by 20 and appears as 60 by 30 before the card clips
    // it.
    scaled->setTransform(AffineTransform::scale(1.5, 1.5));
    card->addSubview(scaled);
    auto hidden = std::make_shared<View>(Rect::make(0, 0, 50, 50));
    hidden->setHidden(true);
    card->addSubview(hidden);
    std::vector<std::shared_ptr<View>> labelled;
    for (int i = 0; i < 8; ++i) {
        auto row = std::make_shared<View>(Rect::make(5, 30.0 * i, 290, 30));
        row->setAccessibilityLabel("row" + std::to_string(i));
        list->addSubview(row);
        labelled.push_back(row);
    }
    // The same inner view goes into both parents. One has to appear scaled, and the other has to
    // be missing because its parent is hidden.
    for (const auto& [view, label] : {std::pair{scaled, "scaled"}, std::pair{hidden, "hidden"}}) {
        auto inner = std::make_shared<View>(Rect::make(10, 5, 40, 20));
        inner->setAccessibilityLabel(label);
        view->addSubview(inner);
        labelled.push_back(inner);
    }
    screen->view()->addSubview(card);
    const auto rows = parseScreenTree(driver.screenTree());
    for (const auto& view : labelled) {
        SCOPED_TRACE(view->accessibilityLabel());
        const Rect shown = view->shownRectInWindow();
        const auto row = rowLabelled(rows, view->accessibilityLabel());
        // A view must have a row exactly when some part of it is shown. Views without one have no
        // frame to compare and are passed over.
        ASSERT_EQ(row.has_value(), !shown.isEmpty());
        if (!row) continue;
        EXPECT_NEAR(row->x, shown.x(), 1e-3);
        EXPECT_NEAR(row->y, shown.y(), 1e-3);
        EXPECT_NEAR(row->width, shown.width(), 1e-3);
        EXPECT_NEAR(row->height, shown.height(), 1e-3);
    }
    // The loop only compares two computed answers with each other. These three state the result
    // outright, so both being wrong in the same way would still be noticed.
    EXPECT_FALSE(rowLabelled(rows, "hidden"));
    EXPECT_FALSE(rowLabelled(rows, "row0"));  // scrolled out of the card
    EXPECT_TRUE(rowLabelled(rows, "row2"));
}

TEST_F(DriverFixture, TheScreenTreeIsWrittenWholeOnlyWhenAskedAndWhenItChanged) {
    unsetenv("KQX_UI_TREE");
    EXPECT_EQ(ui::testing::ScreenTreeWriter::fromEnvironment(), nullptr);
    // An empty value counts the same as no variable: no writer is made.
    setenv("KQX_UI_TREE", "", 1);
    EXPECT_EQ(ui::testing::ScreenTreeWriter::fromEnvironment(), nullptr);

    const std::string folder = kqx::testing::sandboxHome() + "/tree";
    const std::string path = folder + "/controls";
    setenv("KQX_UI_TREE", path.c_str(), 1);
    auto writer = ui::testing::ScreenTreeWriter::fromEnvironment();
    // The writer has taken its path by now and no longer needs the variable.
    unsetenv("KQX_UI_TREE");
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->path(), path);

    // A folder that is not there yet: no file and no crash; the next pass writes.
    EXPECT_FALSE(writer->afterLayout(driver));
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::create_directories(folder);
    // The screen is the same as in the failed pass, yet it is written now. A pass that wrote
    // nothing must not be remembered as done.
    EXPECT_TRUE(writer->afterLayout(driver));
    EXPECT_EQ(readWhole(path), driver.screenTree());
    // Counts the folder's entries. One means that only the tree itself is there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
              1);  // nothing left beside it

    // An unchanged screen is not written again; a changed one is.
    std::filesystem::remove(path);
    // True here means that there was nothing left to do, so it does not tell whether a write took
    // place.
    EXPECT_TRUE(writer->afterLayout(driver));
    EXPECT_FALSE(std::filesystem::exists(path));
    screen->status->setText("已发送");
    EXPECT_TRUE(writer->afterLayout(driver));
    // The text is the last field of a row, hence the tab before it and the line break after it.
    EXPECT_NE(readWhole(path).find("\t已发送\n"), std::string::npos);
}

// Fault: the file held the raw text of a secure field (the sign-in password), in a file anyone
// could read, written through whatever link was planted at its temporary name. It holds what
// the screen shows, for its owner alone, and a link there is replaced, never followed.
TEST_F(DriverFixture, TheScreenTreeFileHoldsWhatTheScreenShowsForItsOwnerAloneThroughNoLink) {
    screen->code->secureTextEntry = true;
    screen->code->setAccessibilityLabel("code");
    screen->code->setText("demo123");
    // One bullet for each of the seven characters typed, as the field shows them on screen.
    const std::string bullets = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
    EXPECT_EQ(rowLabelled(parseScreenTree(driver.screenTree()), "code")->text, bullets);

    namespace fs = std::filesystem;
    const std::string folder = kqx::testing::sandboxHome() + "/tree";
    const std::string path = folder + "/controls";
    const std::string victim = kqx::testing::sandboxHome() + "/victim";
    fs::create_directories(folder);
    // Stands outside the tree's folder. If a write went through one of the links, these contents
    // would change.
    std::ofstream(victim) << "kept";
    ui::testing::ScreenTreeWriter writer(path);
    // A link is planted first at the temporary name and then at the final path, as either could
    // lead a write elsewhere.
    for (const std::string& planted : {path + ".tmp", path}) {
        SCOPED_TRACE(planted);
        // Makes room for the second link, since the first round left a regular file at this path.
        // Removing a path that does not exist is no error, so the first round passes too.
        fs::remove(path);
        fs::create_symlink(victim, planted);
        // The planted path serves as a text that differs in each round. An unchanged screen would
        // be skipped and the link never met.
        screen->status->setText(planted);  // a changed screen, written again
        ASSERT_TRUE(writer.afterLayout(driver));
        EXPECT_EQ(readWhole(victim), "kept");
        // symlink_status() looks at the entry itself, whereas status() would follow a link and
        // report on its target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        // Compares all permission bits, so a right for the group or for others fails as surely as
        // a missing one for the owner.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        const std::string written = readWhole(path);
        EXPECT_NE(written.find("\t" + bullets + "\n"), std::string::npos);
        EXPECT_EQ(written.find("demo123"), std::string::npos);
        // Asks about the entry itself again, so a leftover link would be noticed even if its
        // target were gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
    }
}

namespace {

// Serves as both the table's data source and its delegate, recording what is selected and deleted.
// It starts with 50 rows, numbered from 0 to 49.
struct JobList : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> rows;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> deleted;
    JobList() {
        for (int i = 0; i < 50; ++i) rows.push_back("职位 " + std::to_string(i));
    }
    int tableViewNumberOfRowsInSection(TableView&, int) override { return int(rows.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("job", path);
        // Set on each request, because a reused cell still carries the text of the row it showed
        // before.
        cell->textLabel()->setText(rows[size_t(path.row)]);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        selected.push_back(path);
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, TableViewCellEditingStyle style,
                                                      const IndexPath& path) override {
        if (style != TableViewCellEditingStyle::Delete) return;
        deleted.push_back(path);
        // The data must shrink before the table is told, since the table asks for the number of
        // rows again and expects one fewer.
        rows.erase(rows.begin() + path.row);
        table.deleteRowsAtIndexPaths({path}, TableViewRowAnimation::Automatic);
    }
};

}  // namespace

TEST_F(DriverFixture, PicksScrollsAndSwipesRowsOfATable) {
    auto list = std::make_shared<JobList>();
    auto table = std::make_shared<TableView>(screen->view()->bounds());
    table->setDataSource(list);
    table->setDelegate(list);
    screen->view()->addSubview(table);
    table->reloadData();
    // Cells are made during layout, so there would be no text to find without this.
    table->layoutIfNeeded();
    EXPECT_TRUE(driver.hasText("职位 0"));
    // The table shows only the rows that fit, so row 40 has no visible cell until the table
    // scrolls.
    EXPECT_FALSE(driver.hasText("职位 40"));

    // The driver has to bring the row into view before it can tap it, which is why its text is
    // found afterwards.
    EXPECT_TRUE(driver.selectRow(table, 0, 40));
    EXPECT_EQ(list->selected, (std::vector<IndexPath>{IndexPath::forRow(40, 0)}));
    table->layoutIfNeeded();
    EXPECT_TRUE(driver.hasText("职位 40"));
    // The last row is 49 and the only section is 0, so neither this nor the next call has anything
    // to tap.
    EXPECT_FALSE(driver.selectRow(table, 0, 50));
    EXPECT_FALSE(driver.selectRow(table, 1, 0));

    // Back to the top, so that the offset measured next comes from the scroll alone.
    table->setContentOffset({0, 0});
    table->layoutIfNeeded();
    EXPECT_TRUE(driver.scroll(table, 200));
    // Gives the table time to come to rest after the finger has left.
    driver.settle(2);
    // A loose bound: the scroll must clearly move the list, but need not end at exactly 200.
    EXPECT_GT(table->contentOffset().y, 100);
    table->layoutIfNeeded();
    EXPECT_FALSE(driver.hasText("职位 0"));

    // Row 5 may have been scrolled out of sight by now, and the driver has to reach it all the
    // same.
    EXPECT_TRUE(driver.swipeToDelete(table, 0, 5));
    EXPECT_EQ(list->deleted, (std::vector<IndexPath>{IndexPath::forRow(5, 0)}));
    // One fewer than 50, as the table counts them after the delegate has removed the row from its
    // data.
    EXPECT_EQ(table->numberOfRowsInSection(0), 49);
}

namespace {

// Offers 30 items and records the picks. It supplies no cells of its own and relies on the base
// class for them.
struct Photos : CollectionViewDataSource, CollectionViewDelegate {
    std::vector<IndexPath> picked;
    int collectionViewNumberOfItemsInSection(CollectionView&, int) override { return 30; }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override {
        picked.push_back(path);
    }
};

}  // namespace

TEST_F(DriverFixture, PicksCollectionItemsAndInjectsKeyboardFrames) {
    auto photos = std::make_shared<Photos>();
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    auto collection = std::make_shared<CollectionView>(screen->view()->bounds(), layout);
    collection->setDataSource(photos);
    collection->setDelegate(photos);
    screen->view()->addSubview(collection);
    collection->reloadData();
    // The last item, as the indexes run from 0 to 29. Item 30 below is the first that does not
    // exist.
    EXPECT_TRUE(driver.selectItem(collection, 0, 29));
    EXPECT_EQ(photos->picked, (std::vector<IndexPath>{IndexPath::forItem(29, 0)}));
    EXPECT_FALSE(driver.selectItem(collection, 0, 30));

    std::vector<std::string> names;
    // Overwritten by each notification, so it holds the end frame of the latest.
    Rect end;
    for (const char* name : {kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification,
                             kKeyboardWillHideNotification}) {
        base::NotificationCenter::defaultCenter().addObserver(this, name, [&](const base::Notification& n) {
            names.push_back(n.name);
            end = n.value<Rect>("endFrame");
        });
    }
    // Both frames end at 667, so the keyboard grows from 258 to 294 points and stays on screen.
    // This counts as a change followed by a show, in that order.
    driver.injectKeyboardFrame(Rect::make(0, 409, 375, 258), Rect::make(0, 373, 375, 294));
    EXPECT_EQ(names, (std::vector<std::string>{kKeyboardWillChangeFrameNotification,
                                               kKeyboardWillShowNotification}));
    EXPECT_EQ(end, Rect::make(0, 373, 375, 294));
    names.clear();
    // The end frame starts at 667, where the earlier ones ended, so the keyboard slides out at the
    // bottom and a hide is sent instead of a show.
    driver.injectKeyboardFrame(Rect::make(0, 373, 375, 294), Rect::make(0, 667, 375, 294));
    EXPECT_EQ(names, (std::vector<std::string>{kKeyboardWillChangeFrameNotification,
                                               kKeyboardWillHideNotification}));
    // The handlers refer to local variables, so all three must be gone before the test returns.
    // Removing by observer covers every name at once.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

namespace {

// Every touch the view gets, with its window point.
struct TouchLog : View {
    using View::View;
    // The kind of touch with its window point, in the order received. Only the first finger of
    // each call is recorded.
    std::vector<std::pair<std::string, Point>> events;
    void touchesBegan(const Touches& t) override { events.push_back({"began", t.front().windowLocation}); }
    void touchesMoved(const Touches& t) override { events.push_back({"moved", t.front().windowLocation}); }
    void touchesEnded(const Touches& t) override { events.push_back({"ended", t.front().windowLocation}); }
};

}  // namespace

TEST_F(DriverFixture, AHeldFingerSlidesOnTheClockAndLiftsOnlyWhenAsked) {
    auto pad = std::make_shared<TouchLog>(Rect::make(0, 300, 375, 200));
    screen->view()->addSubview(pad);
    double pressedAt = 0;
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& r) {
        if (r.state() == GestureState::Began) pressedAt = base::Clock::uptime();
    });
    // Otherwise the recognised press would cancel the touch in the pad, and the moves that follow
    // would not be recorded.
    press->setCancelsTouchesInView(false);
    pad->addGestureRecognizer(press);
    // A point outside the window meets no view, so no finger is put down and there is no id to
    // use.
    EXPECT_FALSE(driver.pressAt({-10, -10}).has_value());

    // Window points over the pad (the navigation bar pushes the screen's view down).
    const auto at = [&](double x, double y) { return pad->convertPointToView({x, y}, nullptr); };
    const double start = base::Clock::uptime();
    // The hold of 0.6 seconds outlasts the recogniser's half second, so the press has begun before
    // the slide starts.
    auto id = driver.pressAt(at(50, 50), 0.6);
    ASSERT_TRUE(id.has_value());
    EXPECT_NEAR(pressedAt - start, 0.5, 1e-6);
    ASSERT_TRUE(driver.slideTo(*id, at(250, 50), 4));
    // Still held: the last place the view heard of is where the finger rests now.
    ASSERT_EQ(pad->events.back().first, "moved");
    EXPECT_EQ(pad->events.back().second, at(250, 50));
    // One move for each of the four steps asked for.
    EXPECT_EQ(std::count_if(pad->events.begin(), pad->events.end(), [](auto& e) { return e.first == "moved"; }), 4);
    // The press had begun before the finger moved, so the slide changes it and does not make it
    // fail.
    EXPECT_EQ(press->state(), GestureState::Changed);
    ASSERT_TRUE(driver.lift(*id));
    // The finger lifts where the slide left it, without a point of its own.
    EXPECT_EQ(pad->events.back(), (std::pair<std::string, Point>{"ended", at(250, 50)}));
    // An id is good for one finger only: after the lift it can neither be lifted again nor slid.
    EXPECT_FALSE(driver.lift(*id));
    EXPECT_FALSE(driver.slideTo(*id, {0, 0}));

    pad->events.clear();
    EXPECT_TRUE(driver.pressAndSlide(pad, at(300, 150), 0.1, 2));
    // One touch down, two moves and one lift. The hold of 0.1 seconds is too short for the long
    // press to begin.
    ASSERT_EQ(pad->events.size(), 4u);
    // The finger starts at the view's centre, half of 375 by 200.
    EXPECT_EQ(pad->events.front(), (std::pair<std::string, Point>{"began", at(187.5, 100)}));
    EXPECT_EQ(pad->events.back(), (std::pair<std::string, Point>{"ended", at(300, 150)}));
}

TEST_F(DriverFixture, ABlankTapLandsBesideWhatAnswersTouchesAndAboveTheKeyboard) {
    // A list of messages: a button row, a bubble that takes taps, then a name line with nothing
    // of its own; the list's lowest part lies under the keyboard.
    auto list = std::make_shared<TouchLog>(Rect::make(0, 250, 375, 300));
    screen->view()->addSubview(list);
    int pressed = 0;
    int bubbleTaps = 0;
    // The subviews stack without gaps: button 0 to 40, bubble 40 to 68, name 68 to 88, field 88 to
    // 108.
    auto button = Button::make(ButtonType::Custom, Rect::make(0, 0, 375, 40));
    button->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++pressed; });
    auto bubble = std::make_shared<View>(Rect::make(0, 40, 375, 28));
    bubble->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& r) {
        if (r.state() == GestureState::Ended) ++bubbleTaps;
    }));
    auto name = std::make_shared<Label>(Rect::make(0, 68, 375, 20));
    name->setText("金辉珠宝");
    for (auto v : std::vector<std::shared_ptr<View>>{button, bubble, name}) list->addSubview(v);
    // A field of its own in the list's blank part: a tap there would start editing.
    auto field = std::make_shared<TextField>(Rect::make(0, 88, 375, 20));
    list->addSubview(field);

    // Puts the focus in a field outside the list, which brings up the keyboard. The focus is
    // checked again after the blank tap.
    ASSERT_TRUE(driver.tap(screen->code));
    driver.settle();
    ASSERT_TRUE(window->isKeyboardVisible());
    ASSERT_TRUE(driver.tapBlank(list));
    // Just a touch down and a lift, received by the list itself.
    ASSERT_EQ(list->events.size(), 2u);
    // The first blank row from the top, in the middle: on the name line, which lets touches through.
    EXPECT_EQ(list->events.front().second, list->convertPointToView({187.5, 70}, nullptr));
    // Neither the button nor the bubble above the name line may notice the tap.
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(bubbleTaps, 0);
    // Had the tap landed on the list's own field, the focus would have moved there.
    EXPECT_TRUE(screen->code->isFirstResponder());

    // Nothing blank above the keyboard: no touch at all.
    name->removeFromSuperview();
    list->events.clear();
    // Takes the place of the name line, so the strip from 68 to 88 now answers touches.
    auto rest = Button::make(ButtonType::Custom, Rect::make(0, 68, 375, 20));
    list->addSubview(rest);
    const double keyboardTop = window->shownKeyboardFrame().minY();
    // Stretches the field from its top down to the keyboard's edge. Both positions are taken in
    // the window, so their difference is the height needed, and what is left blank lies under the
    // keyboard.
    field->setFrame(Rect::make(0, 88, 375, keyboardTop - list->convertPointToView({0, 88}, nullptr).y));
    EXPECT_FALSE(driver.tapBlank(list));
    // The driver has to look for a blank place first and give up without touching, and not tap and
    // then find out.
    EXPECT_TRUE(list->events.empty());
    EXPECT_EQ(pressed, 0);
    // Without a view there is nothing to tap, and the driver answers false.
    EXPECT_FALSE(driver.tapBlank(nullptr));
}
