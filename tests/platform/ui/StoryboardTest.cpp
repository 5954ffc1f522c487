/*
 * Registers factories under string names, then asks for screens, segues and nib views by those
 * names and checks what comes back. Registration goes through static functions and outlives a
 * single test, so the tests here use board and nib names of their own. A segue ties the parts
 * together: it finds its destination scene by the source's storyboard name, lets the source
 * prepare the new screen, then shows it. Lookups that find nothing are expected to answer with
 * null, false or an empty factory.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

// A class name different from the base's lets a test tell which factory made a screen.
struct Login : ViewController {
    std::string className() const override { return "KQLoginViewController"; }
};

// Writes to the destination and keeps the segue's identifier, so a test can see both that
// preparation ran and that its changes reached the screen shown.
struct Source : ViewController, SeguePreparing {
    std::string preparedWith;
    void prepareForSegue(StoryboardSegue& segue, const void*) override {
        segue.destinationViewController->setTitle("由来源设置");
        preparedWith = segue.identifier;
    }
};

// Counts the calls instead of setting a flag, so being woken twice would fail the test as well.
struct Cell : View, NibAwaking {
    int awakened = 0;
    void awakeFromNib() override { ++awakened; }
};

}  // namespace

TEST(Storyboard, FactoriesByNameAndIdentifierMarkWhatTheyMake) {
    Storyboard::registerStoryboard("Login", [] { return std::make_shared<Login>(); });
    Storyboard::registerScene("Login", "KQRegisterViewController",
                              [] { return std::make_shared<ViewController>(); });

    auto board = Storyboard::storyboardWithName("Login");
    ASSERT_TRUE(board);
    auto initial = board->instantiateInitialViewController();
    ASSERT_TRUE(initial);
    EXPECT_EQ(initial->className(), "KQLoginViewController");
    // The factory never sets this name; instantiation does. Segues depend on it to find their
    // board.
    EXPECT_EQ(initial->storyboardName, "Login");
    auto scene = board->instantiateViewControllerWithIdentifier("KQRegisterViewController");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->restorationIdentifier, "KQRegisterViewController");
    // The first scene is still held here, so its address cannot be reused and different pointers
    // do mean different objects.
    EXPECT_NE(scene, board->instantiateViewControllerWithIdentifier(
                         "KQRegisterViewController"));  // a new one each time

    EXPECT_EQ(board->instantiateViewControllerWithIdentifier("Missing"), nullptr);
    EXPECT_EQ(Storyboard::storyboardWithName("Nope"), nullptr);
}

TEST(Storyboard, ScenesAloneGiveAStoryboardWithoutAnInitialScreen) {
    Storyboard::registerScene("Centre", "About", [] { return std::make_shared<ViewController>(); });
    // Registering one scene is enough to make the board's name known.
    EXPECT_TRUE(Storyboard::isRegistered("Centre"));
    EXPECT_FALSE(Storyboard::hasInitialViewController("Centre"));
    EXPECT_EQ(Storyboard::storyboardWithName("Centre")->instantiateInitialViewController(), nullptr);

    // Adding the initial screen later must keep the scenes already there, so "About" is looked up
    // again below.
    Storyboard::registerStoryboard("Centre", [] { return std::make_shared<Login>(); });
    EXPECT_TRUE(Storyboard::hasInitialViewController("Centre"));
    EXPECT_NE(Storyboard::storyboardWithName("Centre")->instantiateViewControllerWithIdentifier("About"),
              nullptr);
    EXPECT_FALSE(Storyboard::hasInitialViewController("Nope"));
}

TEST(Storyboard, SeguesLetTheSourcePrepareThenPushOrPresent) {
    Storyboard::registerScene("Jobs", "detail", [] { return std::make_shared<ViewController>(); });
    Storyboard::registerSegue("Jobs", "showDetail", "detail", SegueKind::Push);
    // A segue may name a scene that has no factory; the failure shows when it is performed, not
    // here.
    Storyboard::registerSegue("Jobs", "showBroken", "missing", SegueKind::Push);
    auto source = std::make_shared<Source>();
    // This source is built directly, not by a storyboard factory, so it has to be given the name
    // by hand. The perform call passes no board name.
    source->storyboardName = "Jobs";
    // A push segue needs a navigation controller around its source.
    auto nav = NavigationController::withRootViewController(source);
    auto window = std::make_shared<Window>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    ui::testing::Driver driver;

    EXPECT_TRUE(Storyboard::performSegueWithIdentifier(source, "showDetail", nullptr));
    driver.settle();
    EXPECT_EQ(source->preparedWith, "showDetail");
    // The title was set during preparation, so finding it on top of the stack shows that the
    // prepared object is the one pushed.
    EXPECT_EQ(driver.navigationStack().back(), "由来源设置");
    // Three separate failures give false: a segue whose scene is missing, an identifier the board
    // does not know, and a null source.
    EXPECT_FALSE(Storyboard::performSegueWithIdentifier(source, "showBroken"));
    EXPECT_FALSE(Storyboard::performSegueWithIdentifier(source, "unknown"));
    EXPECT_FALSE(Storyboard::performSegueWithIdentifier(nullptr, "showDetail"));
}

TEST(Nib, LoadsTheLastTopLevelViewAndWakesIt) {
    Nib::registerNib("KQJobCell", [] {
        auto cell = std::make_shared<Cell>();
        cell->setFrame(Rect::make(0, 0, 375, 88));
        return cell;
    });
    auto view = Nib::loadNibNamed("KQJobCell");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame().height(), 88);
    // The factory does not call awakeFromNib itself, so the single call counted comes from
    // loading.
    EXPECT_EQ(std::dynamic_pointer_cast<Cell>(view)->awakened, 1);
    EXPECT_EQ(Nib::loadNibNamed("KQMissing"), nullptr);
    EXPECT_TRUE(Nib::isRegistered("KQJobCell"));
}

TEST(Storyboard, ASceneFactoryCanBeTakenAndPutBackAndAnEmptyOneRemovesTheScene) {
    Storyboard::registerScene("Swap", "list", [] { return std::make_shared<Login>(); });
    // The factory taken here stays callable after its registration is replaced, which is what lets
    // it be put back below.
    auto previous = Storyboard::sceneFactory("Swap", "list");
    ASSERT_TRUE(previous);
    EXPECT_FALSE(Storyboard::sceneFactory("Swap", "missing"));
    EXPECT_FALSE(Storyboard::sceneFactory("NoSuchBoard", "list"));

    Storyboard::registerScene("Swap", "list", [] { return std::make_shared<ViewController>(); });
    // The board is constructed directly by name, so it can still be asked after its last scene is
    // removed.
    EXPECT_EQ(Storyboard("Swap").instantiateViewControllerWithIdentifier("list")->className(), "ViewController");
    Storyboard::registerScene("Swap", "list", previous);
    EXPECT_EQ(Storyboard("Swap").instantiateViewControllerWithIdentifier("list")->className(),
              "KQLoginViewController");

    // A null factory acts as removal: the lookup then gives an empty factory and instantiation
    // gives null.
    Storyboard::registerScene("Swap", "list", nullptr);
    EXPECT_FALSE(Storyboard::sceneFactory("Swap", "list"));
    EXPECT_EQ(Storyboard("Swap").instantiateViewControllerWithIdentifier("list"), nullptr);
}

TEST(Nib, AFactoryCanBeTakenAndPutBackAndAnEmptyOneUnregistersTheName) {
    Nib::registerNib("KQSwapCell", [] { return std::make_shared<Cell>(); });
    auto previous = Nib::factory("KQSwapCell");
    ASSERT_TRUE(previous);
    EXPECT_FALSE(Nib::factory("KQNeverRegistered"));

    Nib::registerNib("KQSwapCell", nullptr);
    EXPECT_FALSE(Nib::isRegistered("KQSwapCell"));
    EXPECT_EQ(Nib::loadNibNamed("KQSwapCell"), nullptr);
    Nib::registerNib("KQSwapCell", previous);
    // The cast succeeds only for a Cell, so the restored factory must be the one that ran.
    EXPECT_NE(std::dynamic_pointer_cast<Cell>(Nib::loadNibNamed("KQSwapCell")), nullptr);
}
