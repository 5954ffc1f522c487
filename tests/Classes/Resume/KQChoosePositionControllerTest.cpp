/*
 * Walks the position chooser through a navigation stack against the sandbox backend: a tree of
 * classes is loaded, opened level by level and its chosen leaf handed to the form beneath. A case
 * puts a screen at the root, opens the first level over it, which sends the request, and selects
 * rows; a branch pushes a further level, a leaf ends the choice and brings the root back. Canned
 * trees, refusals and failures have to be installed before the first level is shown, because that
 * is when it asks. Reading an answer into nodes is also tested alone, without screens, through the
 * static nodesOfAnswer.
 */
#include "Classes/Resume/KQChoosePositionController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQPositionClassTarget.h"
#include "Classes/Kit/models/KQWorkExperienceModel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQAddExperienceController.h"
#include "Classes/Resume/KQEditWorkExperienceController.h"
#include "Classes/Resume/KQIntensionModel.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Node = KQChoosePositionController::Node;
// Handlers, refusals and request counts are all keyed by this action name, so it has to match the
// request letter for letter.
constexpr const char* kClasses = "GetpPopularAndJobClass";

// A form that takes the chosen class, as the resume and posting forms do.
class TakingForm : public ui::ViewController, public KQPositionClassTarget {
  public:
    std::string className() const override { return "TakingForm"; }
    void setChosenPositionClass(const std::string& name) override { chosen = name; }
    // Stays empty until a class is handed over, which lets a case tell a form that was never
    // written from one given an empty name.
    std::optional<std::string> chosen;
};

class KQChoosePositionControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // Has to run before makeChooser, which looks the scene up by its storyboard and
        // identifier.
        KQChoosePositionController::registerScene();
        signInAsSeeker();
    }

    // Gives null when the storyboard is not found and also when the scene is of another type, so
    // callers check the result before using it.
    static std::shared_ptr<KQChoosePositionController> makeChooser() {
        auto storyboard = ui::Storyboard::storyboardWithName(KQChoosePositionController::kStoryboard);
        return std::dynamic_pointer_cast<KQChoosePositionController>(
            storyboard ? storyboard->instantiateViewControllerWithIdentifier(KQChoosePositionController::kScene)
                       : nullptr);
    }

    // The form at the root, the first level pushed over it and loaded.
    std::shared_ptr<KQChoosePositionController> openOver(std::shared_ptr<ui::ViewController> form) {
        show(form);
        auto chooser = makeChooser();
        EXPECT_NE(chooser, nullptr);
        // A function that returns a value cannot use ASSERT_NE, so the failure is recorded above
        // and null is passed on for the caller's own ASSERT to stop the test.
        if (!chooser) return nullptr;
        push(chooser);
        // Waits for rows, not merely for an answer. A load that is refused, fails or holds an
        // empty list would time out here, so such cases push the chooser themselves.
        EXPECT_TRUE(waitFor([&] { return !chooser->dataArr().empty(); }));
        driver.settle();
        return chooser;
    }

    // Null when the top screen is not a chooser, as after a leaf has returned to the form.
    std::shared_ptr<KQChoosePositionController> top() {
        return std::dynamic_pointer_cast<KQChoosePositionController>(
            driver.navigationController()->topViewController());
    }

    static std::vector<std::string> rowTexts(KQChoosePositionController& level) {
        std::vector<std::string> texts;
        auto table = level.tableView();
        table->layoutIfNeeded();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
            // A missing cell still adds an entry, so that index i of the result stays row i of the
            // table.
            texts.push_back(cell ? cell->textLabel()->text() : "(no cell)");
        }
        return texts;
    }

    bool choose(KQChoosePositionController& level, int row) {
        const bool selected = driver.selectRow(level.tableView(), 0, row);
        // Lets the push or pop set off by the selection finish, so that top() and the stack can be
        // read straight after. The result only says whether the row could be selected.
        driver.settle();
        return selected;
    }

    void answerTree(nlohmann::json tree) {
        // The tree is captured by value because the handler runs later, when the request arrives
        // and this call has returned. The popular list is left empty so that the given tree is the
        // one source of rows.
        backend->handle("MemberContacts", kClasses, [tree](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json::array({{{"popularJob", nlohmann::json::array()},
                                                                       {"jobtypeList", tree}}}));
        });
    }
};

TEST_F(KQChoosePositionControllerTest, OnlyTheFirstLevelAsksAndABranchOpensTitledByItsClass) {
    auto first = openOver(std::make_shared<TakingForm>());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), "选择职位");
    EXPECT_EQ(first->hierarchyIndex(), 0);
    auto request = backend->lastRequest(kClasses);
    ASSERT_TRUE(request.has_value());
    ASSERT_GE(request->rawHeaders.size(), 2u);
    std::vector<std::string> names;
    // Keeps the two credentials out of all the headers sent, in the order they arrived; the
    // comparison below therefore checks their order too.
    for (const auto& [name, value] : request->rawHeaders)
        if (name == "userId" || name == "userPwd") names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"userId", "userPwd"}));
    EXPECT_EQ(request->userId, kSeekerId);
    // Read before anything is opened, since the title of the second class is compared with this
    // list after coming back.
    const auto classes = rowTexts(*first);
    ASSERT_GE(classes.size(), 2u);
    EXPECT_EQ(classes[0], "珠宝设计");

    ASSERT_TRUE(choose(*first, 0));
    auto second = top();
    ASSERT_NE(second, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->title(), "珠宝设计");
    EXPECT_EQ(second->hierarchyIndex(), 1);
    EXPECT_EQ(rowTexts(*second).front(), "珠宝设计师");

    // Back, and another class: the loaded tree serves it.
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    ASSERT_TRUE(choose(*first, 1));
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title(), classes[1]);
    // Two branches were opened and one was left again, yet the count is still one: deeper levels
    // are served from the tree the first level loaded.
    EXPECT_EQ(requestCount(kClasses), 1u);
}

// Each kind of form the chooser serves: how to make it, and what it took.
struct TargetKind {
    const char* name;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    // Reads the choice back with an unchecked cast, so it may only be given a form built by the
    // make of the same entry.
    std::function<std::optional<std::string>(ui::ViewController&)> chosen;
};

std::vector<TargetKind> targetKinds() {
    return {
        {"a form taking the class itself", [] { return std::make_shared<TakingForm>(); },
         [](ui::ViewController& form) { return static_cast<TakingForm&>(form).chosen; }},
        {"the job intention (its record's Position)",
         [] {
             auto form = std::make_shared<KQMyIntensionController>();
             form->setIsFromRegister(true);  // loads nothing
             return form;
         },
         [](ui::ViewController& form) { return static_cast<KQMyIntensionController&>(form).model()->Position; }},
        {"the work-experience add form (its positionName)", [] { return std::make_shared<KQAddExperienceController>(); },
         [](ui::ViewController& form) { return static_cast<KQAddExperienceController&>(form).positionName(); }},
        {"the work-experience edit form (its record's Position)",
         [] {
             auto form = std::make_shared<KQEditWorkExperienceController>();
             // The choice is read back through the model's Position, so the form needs a record
             // before the chooser opens.
             form->setModel(std::make_shared<KQWorkExperienceModel>());
             return form;
         },
         [](ui::ViewController& form) {
             return static_cast<KQEditWorkExperienceController&>(form).model()->Position;
         }},
    };
}

TEST_F(KQChoosePositionControllerTest, ALeafGoesToTheFormBelowTheFirstLevelAndPopsEveryLevel) {
    // A leaf at the first level, and one two and three levels down.
    answerTree(nlohmann::json::parse(R"([
        {"name": "学徒"},
        {"name": "珠宝设计", "jobtype": [{"name": "首饰设计师"},
                                         {"name": "工艺", "jobtype": [{"name": "起版师"}]}]}])"));
    struct Case {
        std::vector<int> rows;
        std::string chosen;
    };
    // The rows are the path to tap, one per level. {1, 1, 0} takes 珠宝设计, then 工艺 inside it, then
    // 起版师, so three levels are open when the leaf is chosen.
    const Case cases[] = {{{0}, "学徒"}, {{1, 0}, "首饰设计师"}, {{1, 1, 0}, "起版师"}};
    for (const auto& kind : targetKinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.chosen);
            // A fresh form for each path, so a class left by an earlier choice cannot pass for
            // this one.
            auto form = kind.make();
            auto first = openOver(form);
            ASSERT_NE(first, nullptr);
            auto level = first;
            for (size_t i = 0; i < c.rows.size(); ++i) {
                ASSERT_TRUE(choose(*level, c.rows[i]));
                // Moves on only between choices. After the last one the form is on top, top()
                // would be null and the assertion below would fail.
                if (i + 1 < c.rows.size()) level = top();
                ASSERT_NE(level, nullptr);
            }
            EXPECT_EQ(kind.chosen(*form), c.chosen);
            // Only the root remains, whether one, two or three levels were open.
            EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
            EXPECT_EQ(driver.navigationController()->topViewController(), form);
        }
    }
}

TEST_F(KQChoosePositionControllerTest, AScreenThatTakesNoClassGetsNothingButTheChooserStillReturns) {
    // A plain view controller does not implement KQPositionClassTarget, so there is nothing to
    // write to; the pop must not depend on that.
    auto below = std::make_shared<ui::ViewController>();
    auto first = openOver(below);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(choose(*first, 0));
    auto second = top();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(choose(*second, 0));
    EXPECT_EQ(driver.navigationController()->topViewController(), below);
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
}

TEST_F(KQChoosePositionControllerTest, AShortStackWritesNothingAndLeavesNoLevelOpen) {
    answerTree(nlohmann::json::parse(R"([{"name": "学徒"}])"));
    // The first level as the stack's root: no form below it.
    auto chooser = show(makeChooser());
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(waitFor([&] { return !chooser->dataArr().empty(); }));
    driver.settle();
    ASSERT_TRUE(choose(*chooser, 0));
    // The leaf was chosen at the root, where there is nothing to pop to, so the chooser stays.
    EXPECT_EQ(driver.navigationController()->topViewController(), chooser);

    // A level that believes itself deeper than the stack is.
    auto form = std::make_shared<TakingForm>();
    show(form);
    auto deep = makeChooser();
    // Index 3 claims three levels beneath this one, but the stack holds just the form and this
    // screen. The form must not be taken for the target, though the level still closes.
    deep->setHierarchyIndex(3);
    deep->setTitle("工艺");
    // Rows are set by hand because a level below the first does not ask the backend; the missing
    // jobtype makes this node a leaf.
    deep->setDataArr({Node{"起版师", std::nullopt}});
    push(deep);
    ASSERT_TRUE(choose(*deep, 0));
    EXPECT_FALSE(form->chosen.has_value());
    EXPECT_EQ(driver.navigationController()->topViewController(), form);
}

TEST_F(KQChoosePositionControllerTest, AnEmptyBranchOpensAnEmptyLevel) {
    // The presence of the jobtype list makes a branch, not its length: an empty list opens a level
    // with no rows instead of choosing 待定.
    answerTree(nlohmann::json::parse(R"([{"name": "待定", "jobtype": []}])"));
    auto first = openOver(std::make_shared<TakingForm>());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(choose(*first, 0));
    auto second = top();
    ASSERT_NE(second, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->title(), "待定");
    EXPECT_EQ(second->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(KQChoosePositionControllerTest, ARefusedOrFailedLoadSaysWhyAndListsNothing) {
    refuse("MemberContacts", kClasses, "暂无职位分类");
    show(std::make_shared<TakingForm>());
    // Pushed directly, as openOver waits for rows that never come here.
    auto refused = push(makeChooser());
    EXPECT_TRUE(waitForHud("暂无职位分类"));
    EXPECT_TRUE(refused->dataArr().empty());

    // Takes the place of the refusal for the same action; a new root and a new chooser then make
    // the second load start afresh.
    failToAnswer("MemberContacts", kClasses);
    show(std::make_shared<TakingForm>());
    auto failed = push(makeChooser());
    EXPECT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    EXPECT_TRUE(failed->dataArr().empty());
}

TEST_F(KQChoosePositionControllerTest, TheTreeIsReadFromWhatTheAnswerHolds) {
    nlohmann::json deep = nlohmann::json::array({{{"name", "底"}}});
    // Wraps the leaf 底 in 40 branches, one inside the other, to go beyond the depth limit tested
    // at the end.
    for (int depth = 0; depth < 40; ++depth)
        deep = nlohmann::json::array({{{"name", "层"}, {"jobtype", deep}}});
    struct Case {
        std::string name;
        nlohmann::json list;
        std::vector<std::string> names;
        // Runs parallel to names: true where the node holds a list, even an empty one, and false
        // for a leaf. In the second case the record without a name gives an empty name and a
        // branch.
        std::vector<bool> branches;
    };
    const Case cases[] = {
        {"elements that are not records are skipped",
         nlohmann::json::parse(R"([1, "x", null, {"name": "学徒"}])"), {"学徒"}, {false}},
        {"a jobtype that is not a list is a leaf",
         nlohmann::json::parse(R"([{"name": "学徒", "jobtype": "x"}, {"jobtype": []}])"), {"学徒", ""},
         {false, true}},
        {"no list", nlohmann::json::object(), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto nodes = KQChoosePositionController::nodesOfAnswer(
            sandbox::envelope("1", "", nlohmann::json::array({{{"jobtypeList", c.list}}})));
        std::vector<std::string> names;
        std::vector<bool> branches;
        for (const auto& node : nodes) {
            names.push_back(node.name);
            branches.push_back(node.jobtype.has_value());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(branches, c.branches);
    }

    // A hostile depth is cut: the levels stop at the limit with an empty branch.
    auto nodes = KQChoosePositionController::nodesOfAnswer(
        sandbox::envelope("1", "", nlohmann::json::array({{{"jobtypeList", deep}}})));
    int levels = 0;
    // Points into the storage of nodes and steps down through the first node of each list, so
    // nodes has to outlive the walk.
    const std::vector<Node>* level = &nodes;
    while (!level->empty() && level->front().jobtype) {
        ++levels;
        level = &*level->front().jobtype;
    }
    EXPECT_EQ(levels, KQChoosePositionController::kMaxDepth);
    // Read whole, the tree would end at the list holding 底, which is not empty; an empty last list
    // shows that the branch was cut.
    EXPECT_TRUE(level->empty());
}

}  // namespace
