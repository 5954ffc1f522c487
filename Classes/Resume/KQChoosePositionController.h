#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

// One level of the position-class tree (scene "KQChoosePositionController" of the storyboard
// "KQProfileViewController"). The first level is pushed straight over a form and loads the
// tree; a class with children pushes a new level with them, titled with the class's name; a
// leaf hands its name to the form below the first level (a KQPositionClassTarget; any other
// screen gets nothing) and pops every level at once.
class KQChoosePositionController : public ui::TableViewController {
  public:
    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kScene = "KQChoosePositionController";
    static constexpr const char* kReuseIdentifier = "KQChoosePositionCell";

    // A node of the tree: "name", and "jobtype" holding the children of a branch (an empty list
    // is still a branch). A leaf has no "jobtype".
    struct Node {
        std::string name;
        std::optional<std::vector<Node>> jobtype;
    };

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();
    // The nodes of "jobtypeList" in the answer's last "userInfo" record; elements that are not
    // records are skipped, a "jobtype" that is not a list makes a leaf, and a tree deeper than
    // kMaxDepth is cut there (its deepest branches are empty).
    static constexpr int kMaxDepth = 16;
    [[nodiscard]] static std::vector<Node> nodesOfAnswer(const nlohmann::json& envelope);

    std::string className() const override { return "KQChoosePositionController"; }
    void viewDidLoad() override;

    // The nodes of this level; the level above fills them before the push.
    [[nodiscard]] const std::vector<Node>& dataArr() const { return dataArr_; }
    void setDataArr(std::vector<Node> dataArr) { dataArr_ = std::move(dataArr); }
    // 0 for the first level; the level above sets it before the push.
    [[nodiscard]] int hierarchyIndex() const { return hierarchyIndex_; }
    void setHierarchyIndex(int hierarchyIndex) { hierarchyIndex_ = hierarchyIndex; }

    // Loads the tree ("加载中..." while it runs). A refusal shows its message, a transport
    // failure the no-network notice; the list then stays empty.
    void getData();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    void openBranch(const Node& node);
    void chooseLeaf(const Node& node);

    std::vector<Node> dataArr_;
    int hierarchyIndex_ = 0;
};
