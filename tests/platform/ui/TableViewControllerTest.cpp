/*
 * Shows table view controllers in a navigation controller and checks static scenes, cells supplied
 * by a data source, segues started from rows, and text input around the keyboard. Static screens
 * declare their sections and cells in viewDidLoad, and the base class then answers the table's
 * questions from that declaration; a subclass can step in between to remap paths. The driver
 * selects rows, taps and presses keys, while the screens record what reached them. In braces an
 * index path is section then row, but IndexPath::forRow takes the row first, so {2, 0} equals
 * forRow(0, 2).
 */
#include "platform/ui/TableViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

std::shared_ptr<TableViewCell> caption(const std::string& text) {
    auto cell = std::make_shared<TableViewCell>();
    cell->textLabel()->setText(text);
    return cell;
}

// A scene of three sections: two rows, one tall row, one row; with `hideMiddle` the middle
// section is left out the way a screen hides a section for some users.
struct Scene : TableViewController {
    explicit Scene(bool hideMiddle = false)
        : TableViewController(TableViewStyle::Grouped), hideMiddle(hideMiddle) {}
    bool hideMiddle;
    std::vector<IndexPath> picked;
    int appearances = 0;

    // A cell joins the section added last, so the order of these calls is the layout. Only the
    // middle row gives a height, 80; the others fall back to the table's rowHeight.
    void viewDidLoad() override {
        addStaticSection("账号");
        addStaticCell(caption("修改密码"));
        addStaticCell(caption("绑定手机"));
        addStaticSection(std::nullopt, "仅企业可见");
        addStaticCell(caption("企业选项"), 80);
        addStaticSection();
        addStaticCell(caption("清除缓存"));
    }
    void viewWillAppear(bool animated) override {
        // The base call has to stay, because deselecting the row on return is the base class's
        // work.
        TableViewController::viewWillAppear(animated);
        ++appearances;
    }
    // Turns a path as the table counts it into the path as the scene declared it. With the middle
    // section hidden, table section 0 stays 0 and table section 1 becomes scene section 2, so
    // scene section 1 is never asked for. Each override that takes a path or section must go
    // through here, or the table would mix rows of different sections.
    IndexPath scenePath(const IndexPath& path) const {
        return hideMiddle && path.section >= 1 ? IndexPath::forRow(path.row, path.section + 1) : path;
    }
    int numberOfSectionsInTableView(TableView& table) override {
        return TableViewController::numberOfSectionsInTableView(table) - (hideMiddle ? 1 : 0);
    }
    int tableViewNumberOfRowsInSection(TableView& table, int section) override {
        // Only the section matters here; row 0 just completes the path.
        return TableViewController::tableViewNumberOfRowsInSection(table, scenePath({section, 0}).section);
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& path) override {
        return TableViewController::tableViewCellForRowAtIndexPath(table, scenePath(path));
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        return TableViewController::tableViewHeightForRowAtIndexPath(table, scenePath(path));
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        // Stores the scene's path, so a screen can react to a row the same way whether or not a
        // section is hidden.
        picked.push_back(scenePath(path));
    }
};

// Declares no static cells and answers from a list. It leaves the section count to the base class,
// which gives 1 in that case.
struct Dynamic : TableViewController {
    std::vector<std::string> names{"a", "b", "c"};
    int tableViewNumberOfRowsInSection(TableView&, int) override { return int(names.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("name", path);
        cell->textLabel()->setText(names[size_t(path.row)]);
        return cell;
    }
};

// A form taller than the screen: eight rows of a field each, two rows of a text view, a last row.
struct LongForm : TableViewController {
    // The index of an input is also its row, 0 to 9; the last cell is row 10. The heights add up
    // to 8 × 60 + 2 × 100 + 50 = 730, more than the 667 of the window. No section is added first,
    // and the cells end up in section 0.
    std::vector<std::shared_ptr<View>> inputs;
    std::shared_ptr<TableViewCell> last = caption("发布职位");
    void viewDidLoad() override {
        for (int i = 0; i < 10; ++i) {
            auto cell = std::make_shared<TableViewCell>();
            std::shared_ptr<View> input;
            if (i < 8)
                input = std::make_shared<TextField>(Rect::make(100, 10, 260, 40));
            else
                input = std::make_shared<TextView>(Rect::make(15, 10, 345, 80));
            cell->contentView()->addSubview(input);
            inputs.push_back(input);
            addStaticCell(cell, i < 8 ? 60 : 100);
        }
        addStaticCell(last, 50);
    }
};

// A questionnaire of two sections of twelve rows, its cells made as they come into view and
// reused: by the row's place in five, a field; a caption only; two fields side by side; a field
// only its chooser fills (a button lies over it); a text view. Inputs are labelled by section,
// row and place ("0.2b").
struct Questionnaire : TableViewController {
    // The member initialisers run before the constructor's body although they are written below
    // it, so the inputs exist when the loop adds them. The order of the list matters: the chooser
    // is added last and has the same frame as the first field, so it covers that field and takes
    // its taps.
    struct Cell : TableViewCell {
        Cell() : TableViewCell(TableViewCellStyle::Default, "question") {
            for (auto v : std::vector<std::shared_ptr<View>>{a, b, note, chooser})
                contentView()->addSubview(v);
        }
        std::shared_ptr<TextField> a = std::make_shared<TextField>(Rect::make(100, 10, 120, 40));
        std::shared_ptr<TextField> b = std::make_shared<TextField>(Rect::make(240, 10, 120, 40));
        std::shared_ptr<TextView> note = std::make_shared<TextView>(Rect::make(100, 5, 260, 50));
        std::shared_ptr<Button> chooser = std::make_shared<Button>(Rect::make(100, 10, 120, 40));
    };
    void viewDidLoad() override {
        // Twelve rows of 60 make 720 a section, too much for one screen, so scrolling has to bring
        // in cells for rows further down.
        tableView()->rowHeight = 60;
        tableView()->registerClass([](const std::string&) { return std::make_shared<Cell>(); }, "question");
    }
    int numberOfSectionsInTableView(TableView&) override { return 2; }
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 12; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& path) override {
        auto cell = std::static_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier("question", path));
        const int kind = path.row % 5;
        const std::string name = std::to_string(path.section) + "." + std::to_string(path.row);
        cell->textLabel()->setText(name);
        // A reused cell may come from a row of another kind, so each flag is set both ways and
        // each label is rewritten. Row 7, for example, has kind 2 and shows both fields, while row
        // 8 has kind 3 and shows the first field under the chooser.
        cell->a->setHidden(kind == 1 || kind == 4);
        cell->b->setHidden(kind != 2);
        cell->note->setHidden(kind != 4);
        cell->chooser->setHidden(kind != 3);
        cell->a->setAccessibilityLabel(name + "a");
        cell->b->setAccessibilityLabel(name + "b");
        cell->note->setAccessibilityLabel(name + "n");
        return cell;
    }
    // The inputs a tap reaches, in the order of the rows.
    static std::vector<std::string> reachable() {
        // Must match the kinds set up for the cells above. Rows 0, 5 and 10 give one field, rows 2
        // and 7 give two, rows 4 and 9 give a text view: nine names a section. Kind 3 is left out
        // although its field is visible, because the chooser covers it.
        std::vector<std::string> names;
        for (int section = 0; section < 2; ++section)
            for (int row = 0; row < 12; ++row) {
                const std::string name = std::to_string(section) + "." + std::to_string(row);
                if (row % 5 == 0 || row % 5 == 2) names.push_back(name + "a");
                if (row % 5 == 2) names.push_back(name + "b");
                if (row % 5 == 4) names.push_back(name + "n");
            }
        return names;
    }
};

struct TableViewControllerTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    ui::testing::Driver driver;

    // Makes the screen the root of a new navigation controller and waits until it has settled, so
    // its view is loaded and its rows are laid out on return. A second call replaces the screen
    // shown before.
    std::shared_ptr<NavigationController> show(const std::shared_ptr<ViewController>& screen) {
        auto navigation = NavigationController::withRootViewController(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver.settle();
        return navigation;
    }
    // A missing cell becomes a readable text, so a failed lookup shows up as a mismatch and not as
    // a null dereference.
    static std::string text(const std::shared_ptr<TableViewCell>& cell) {
        return cell ? cell->textLabel()->text() : std::string("(none)");
    }
};

}  // namespace

TEST_F(TableViewControllerTest, TheViewIsATableThatShowsTheScenesCellsWithTheirHeightsAndTitles) {
    auto scene = std::make_shared<Scene>();
    show(scene);
    auto table = scene->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, scene->view());
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    EXPECT_EQ(table->dataSource(), scene);

    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(table->numberOfRowsInSection(2), 1);
    EXPECT_EQ(text(table->cellForRowAtIndexPath({0, 1})), "绑定手机");
    // The cell the table shows is the one the scene declared, where it declared it.
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0}), scene->staticCellAtIndexPath({1, 0}));
    // The reverse lookup goes by the cell's address, so the new cell in the next check is not
    // found.
    EXPECT_EQ(scene->indexPathForStaticCell(scene->staticCellAtIndexPath({2, 0}).get()),
              IndexPath::forRow(0, 2));
    EXPECT_EQ(scene->indexPathForStaticCell(caption("其他").get()), std::nullopt);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).height(), 80);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), table->rowHeight);
    EXPECT_TRUE(driver.hasText("账号"));
    EXPECT_TRUE(driver.hasText("仅企业可见"));
    EXPECT_TRUE(driver.hasText("清除缓存"));
}

TEST_F(TableViewControllerTest, AScreenThatHidesASectionMapsRowsAndSelectionToTheScene) {
    auto scene = std::make_shared<Scene>(true);
    show(scene);
    auto table = scene->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    // Table section 1 is scene section 2 here, so its first row is the one that clears the cache.
    EXPECT_EQ(text(table->cellForRowAtIndexPath({1, 0})), "清除缓存");
    EXPECT_FALSE(driver.hasText("企业选项"));

    ASSERT_TRUE(driver.selectRow(table, 1, 0));
    ASSERT_TRUE(driver.selectRow(table, 0, 1));
    // The first pick was table section 1 and is recorded as scene section 2; the second lies
    // before the hidden section and keeps its path.
    EXPECT_EQ(scene->picked, (std::vector<IndexPath>{IndexPath::forRow(0, 2), IndexPath::forRow(1, 0)}));
}

TEST_F(TableViewControllerTest, ASelectedRowIsDeselectedWhenTheScreenAppearsAgainUnlessItKeepsIt) {
    for (bool clears : {true, false}) {
        SCOPED_TRACE(clears);
        auto scene = std::make_shared<Scene>();
        // Set before the screen is first shown; each pass uses a fresh scene so that no selection
        // carries over.
        scene->clearsSelectionOnViewWillAppear = clears;
        auto navigation = show(scene);
        ASSERT_TRUE(driver.selectRow(scene->tableView(), 0, 0));
        navigation->pushViewController(std::make_shared<ViewController>(), false);
        driver.settle();
        navigation->popViewControllerAnimated(false);
        driver.settle();
        // One appearance comes from show and one from the pop, and the second is where the
        // selection is cleared or kept.
        EXPECT_EQ(scene->appearances, 2);
        EXPECT_EQ(scene->tableView()->indexPathForSelectedRow().has_value(), !clears);
    }
}

TEST_F(TableViewControllerTest, StaticRowsCannotBeSwipedAwayButDynamicOnesAnswerAsAnyDataSource) {
    auto scene = std::make_shared<Scene>();
    show(scene);
    // The Scene class says nothing about editing, so the refusal comes from the base class for its
    // static rows.
    EXPECT_FALSE(scene->tableView()->showDeleteConfirmationForRow({0, 0}));

    auto dynamic = std::make_shared<Dynamic>();
    show(dynamic);
    auto table = dynamic->tableView();
    EXPECT_EQ(dynamic->numberOfStaticSections(), 0);
    ASSERT_EQ(table->numberOfSections(), 1);
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(text(table->cellForRowAtIndexPath({0, 2})), "c");
    // Dynamic does not mention editing either, yet its row can show the confirmation: without
    // static cells the base class does not refuse.
    EXPECT_TRUE(table->showDeleteConfirmationForRow({0, 1}));
}

namespace {

// A form whose rows open choosers by segues of its storyboard; it records what happens in
// which order and what the navigation stack held meanwhile.
struct SegueForm : TableViewController, SeguePreparing {
    // The three rows cover the three cases: a segue that works, a segue whose scene does not
    // exist, and no segue at all.
    std::vector<std::string> events;
    std::shared_ptr<TableViewCell> chooserRow;
    std::shared_ptr<TableViewCell> brokenRow;
    std::shared_ptr<TableViewCell> plainRow;

    void viewDidLoad() override {
        chooserRow = addStaticCell(caption("学历"));
        chooserRow->segueIdentifier = "showEducation";
        brokenRow = addStaticCell(caption("婚姻状况"));
        brokenRow->segueIdentifier = "showNowhere";
        plainRow = addStaticCell(caption("性别"));
    }
    void prepareForSegue(StoryboardSegue& segue, const void* sender) override {
        // The sender is compared by address and never dereferenced, so a sender of another type,
        // or null, does no harm.
        const bool fromChooserRow = sender == static_cast<const void*>(chooserRow.get());
        events.push_back("prepare " + segue.identifier +
                         (fromChooserRow ? " from its row" : " from elsewhere"));
        segue.destinationViewController->setTitle("选择学历");
    }
    // The stack's size at this moment tells whether the destination was already pushed: 1 means
    // the form is still alone. The form has to be inside a navigation controller for this.
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        events.push_back("select " + std::to_string(path.row) + " with " +
                         std::to_string(navigationController()->viewControllers().size()) + " screens");
    }
};

}  // namespace

TEST_F(TableViewControllerTest, ACellsSegueIsPreparedBeforeTheSelectionCallbackAndShownAfterIt) {
    Storyboard::registerScene("SegueForms", "chooser", [] { return std::make_shared<ViewController>(); });
    // No kind is given, and the result is a push.
    Storyboard::registerSegue("SegueForms", "showEducation", "chooser");
    Storyboard::registerSegue("SegueForms", "showNowhere", "missing");
    auto form = std::make_shared<SegueForm>();
    form->storyboardName = "SegueForms";
    auto navigation = show(form);

    ASSERT_TRUE(driver.selectRow(form->tableView(), 0, 0));
    driver.settle();
    // Preparation comes first, then the selection callback, which still sees one screen; the push
    // follows, and the stack then holds two.
    EXPECT_EQ(form->events,
              (std::vector<std::string>{"prepare showEducation from its row", "select 0 with 1 screens"}));
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->title(), "选择学历");

    // Goes back to the form so that the next selections start from one screen again.
    navigation->popViewControllerAnimated(false);
    driver.settle();
    form->events.clear();
    // A row without a segue, or with one its storyboard does not know, only selects.
    ASSERT_TRUE(driver.selectRow(form->tableView(), 0, 1));
    ASSERT_TRUE(driver.selectRow(form->tableView(), 0, 2));
    driver.settle();
    // Row 1 has a segue, but its scene cannot be made, so there is nothing to prepare and no
    // "prepare" entry appears.
    EXPECT_EQ(form->events, (std::vector<std::string>{"select 1 with 1 screens", "select 2 with 1 screens"}));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(TableViewControllerTest, AStoryboardSegueRunInTwoHalvesShowsWhatWasPreparedOnlyAtTheSecond) {
    // Registers the names again, so this test does not depend on another one having run first.
    Storyboard::registerScene("SegueForms", "chooser", [] { return std::make_shared<ViewController>(); });
    Storyboard::registerSegue("SegueForms", "showEducation", "chooser");
    Storyboard::registerSegue("SegueForms", "presentEducation", "chooser", SegueKind::Modal);
    auto form = std::make_shared<SegueForm>();
    form->storyboardName = "SegueForms";
    auto navigation = show(form);

    // No sender is passed, so the form records "from elsewhere". The form is already shown, which
    // means chooserRow is set and cannot match a null sender.
    auto pushed = Storyboard::prepareSegueWithIdentifier(form, "showEducation");
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->kind, SegueKind::Push);
    EXPECT_EQ(pushed->destinationViewController->title(), "选择学历");
    EXPECT_EQ(form->events, (std::vector<std::string>{"prepare showEducation from elsewhere"}));
    // The destination exists and has its title, but the stack is unchanged until showDestination
    // runs.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    Storyboard::showDestination(*pushed);
    driver.settle();
    EXPECT_EQ(navigation->topViewController(), pushed->destinationViewController);
    navigation->popViewControllerAnimated(false);
    driver.settle();

    auto presented = Storyboard::prepareSegueWithIdentifier(form, "presentEducation");
    ASSERT_TRUE(presented);
    Storyboard::showDestination(*presented);
    driver.settle();
    // A modal segue leaves the stack alone; the form itself presents the destination.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(form->presentedViewController(), presented->destinationViewController);

    // With no segue or no source there is nothing to show, so the result tests false and must be
    // checked before it is dereferenced.
    EXPECT_FALSE(Storyboard::prepareSegueWithIdentifier(form, "unknown"));
    EXPECT_FALSE(Storyboard::prepareSegueWithIdentifier(nullptr, "showEducation"));
}

TEST_F(TableViewControllerTest, TheKeyboardInsetsTheTableKeepsTheEditedRowAboveItAndGivesTheInsetBack) {
    auto form = std::make_shared<LongForm>();
    show(form);
    auto table = form->tableView();
    // An inset of the screen's own (a footer's) stays as it was around the keyboard's.
    EdgeInsets own = table->contentInset();
    own.bottom = 10;
    table->setContentInset(own);
    // Converting to a null view gives window coordinates, the same ones the keyboard's frame is
    // compared in.
    const double tableBottom = table->convertRectToView(table->bounds(), nullptr).maxY();
    // Computes the row's place anew on each call, since scrolling moves it.
    const auto rowInWindow = [&](size_t row) {
        return table->convertRectToView(table->rectForRowAtIndexPath(IndexPath::forRow(int(row), 0)),
                                        nullptr);
    };

    ASSERT_TRUE(driver.tap(form->inputs[0]));
    const double keyboardTop = window->shownKeyboardFrame().minY();
    // The keyboard must really cover part of the table, or the checks below would prove nothing.
    ASSERT_LT(keyboardTop, tableBottom);
    // The keyboard adds the height it covers to the screen's own inset. With the table ending at
    // 667 and a keyboard starting at 400, say, the content inset would be 10 + 267 = 277 and the
    // indicator's 267, since the 10 was given to the content only.
    EXPECT_EQ(table->contentInset().bottom, 10 + tableBottom - keyboardTop);
    EXPECT_EQ(table->scrollIndicatorInsets.bottom, tableBottom - keyboardTop);

    // Tab goes on down the form into the rows under the keyboard: each is scrolled above it.
    for (size_t row = 1; row < form->inputs.size(); ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(driver.pressKey(Key::Tab));
        // Row 9 is reached from the text view in row 8, so Tab moves the focus there too and is
        // not typed as text.
        ASSERT_TRUE(form->inputs[row]->isFirstResponder());
        // The whole row has to lie between the table's top and the keyboard, not just its input.
        EXPECT_LE(rowInWindow(row).maxY(), keyboardTop);
        EXPECT_GE(rowInWindow(row).minY(), table->convertRectToView(table->bounds(), nullptr).minY());
    }
    // The wheel takes the table on to its last row, above the keyboard.
    const Point overTable{187, keyboardTop - 50};
    // The condition does the work: each test turns the wheel one notch, until the offset reaches
    // its maximum. A turn that returns false ends the loop too, and the check below then tells
    // whether the end was reached.
    while (driver.turnWheel(overTable, -1) && table->contentOffset().y < table->maxContentOffset().y) {
    }
    EXPECT_EQ(table->contentOffset().y, table->maxContentOffset().y);
    // Row 10 is the last cell. It can clear the keyboard because the larger inset also raises the
    // maximum offset.
    EXPECT_LE(rowInWindow(10).maxY(), keyboardTop);
    EXPECT_TRUE(driver.tap(form->last));

    // The keyboard gone, so is its inset; the table rests within its content again.
    window->endEditing(true);
    ASSERT_FALSE(window->isKeyboardVisible());
    // Back to the screen's own 10, not to zero.
    EXPECT_EQ(table->contentInset().bottom, 10);
    EXPECT_EQ(table->scrollIndicatorInsets.bottom, 0);
    // The table was scrolled to a maximum that included the keyboard's inset; once that shrinks,
    // the offset has to come back with it.
    EXPECT_LE(table->contentOffset().y, table->maxContentOffset().y);
}

TEST_F(TableViewControllerTest, TabGoesThroughEveryRowsInputsBringingRowsOutOfSightAboveTheKeyboardAndWraps) {
    auto form = std::make_shared<Questionnaire>();
    show(form);
    auto table = form->tableView();
    int hides = 0;
    // Registered under this test object, which is the key for removing it at the end. The callback
    // holds a reference to the local counter, so it must not outlive the test's body.
    base::NotificationCenter::defaultCenter().addObserver(this, kKeyboardWillHideNotification,
                                                          [&](const base::Notification&) { ++hides; });
    // Names the focused input by its accessibility label, such as "0.2b". Cells are reused, so the
    // label identifies the row where a pointer would not.
    const auto focused = [&] {
        auto* view = dynamic_cast<View*>(window->firstResponder());
        return view ? view->accessibilityLabel() : std::string("(none)");
    };
    // The input must be where a tap would land and must end above the keyboard. A failed ASSERT
    // leaves just this lambda, and the loop calling it goes on.
    const auto expectInReach = [&] {
        auto* view = dynamic_cast<View*>(window->firstResponder());
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(Application::shared().tapWouldLandIn(*view, true));
        EXPECT_LE(view->shownRectInWindow().maxY(), window->shownKeyboardFrame().minY());
    };
    const auto names = Questionnaire::reachable();
    // Nine inputs in each of two sections; this pins the expected list itself before it is used.
    ASSERT_EQ(names.size(), 18u);
    auto first =
        std::static_pointer_cast<Questionnaire::Cell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(driver.tap(first->a));
    ASSERT_EQ(focused(), names.front());

    // Down the rows, round the end to the first row, scrolled back to the top.
    for (size_t step = 1; step <= names.size(); ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(driver.pressKey(Key::Tab));
        // Starting from name 0, step 17 reaches the last input, "1.10a", and step 18 gives 18 % 18
        // = 0, the first one again.
        EXPECT_EQ(focused(), names[step % names.size()]);
        expectInReach();
    }
    EXPECT_EQ(table->contentOffset().y, table->minContentOffset().y);
    // Back up the same way, round the top to the last row.
    for (size_t step = 1; step <= names.size(); ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(driver.pressKey(Key::Tab, KeyShift));
        // The walk starts at the first input, so step 1 gives (18 - 1) % 18 = 17, the last one,
        // and step 18 ends at 0.
        EXPECT_EQ(focused(), names[(names.size() - step) % names.size()]);
        expectInReach();
    }
    // The keyboard stayed up all the way, though the rows left went out of the window.
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(window->isKeyboardVisible());
    base::NotificationCenter::defaultCenter().removeObserver(this);
}
