/*
 * Shows a tree of position classes, one screen of this same class per level. The first level
 * requests the whole tree once and parses it into Nodes; deeper levels make no request, as
 * openBranch copies the children into them before the push. hierarchyIndex_ ties the levels
 * together: it decides who loads, and chooseLeaf uses it to find the form in the navigation stack.
 * The scene has to be registered before a branch can open.
 */
#include "Classes/Resume/KQChoosePositionController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQPositionClassTarget.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

const ui::EdgeInsets kNoInsets{0, 0, 0, 0};

// Here depth is the level of list itself, 0 at the top. An element without a name that can be read
// still becomes a row; only elements that are not objects are left out.
std::vector<KQChoosePositionController::Node> nodesOf(const nlohmann::json& list, int depth) {
    std::vector<KQChoosePositionController::Node> nodes;
    if (!list.is_array()) return nodes;
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        KQChoosePositionController::Node node;
        node.name = KQBackendRequest::text(element, "name");
        const auto children = element.find("jobtype");
        if (children != element.end() && children->is_array()) {
            // Children are parsed while depth + 1 is below 16, so depths 0 to 15 are kept. A
            // branch at depth 15 gets an empty list instead of no list, as without one it would
            // pass for a leaf and could be chosen.
            node.jobtype = depth + 1 < KQChoosePositionController::kMaxDepth
                               ? nodesOf(*children, depth + 1)
                               : std::vector<KQChoosePositionController::Node>();
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

}  // namespace

void KQChoosePositionController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQChoosePositionController>(); });
}

std::vector<KQChoosePositionController::Node> KQChoosePositionController::nodesOfAnswer(
    const nlohmann::json& envelope) {
    // On a value that is not an object, find returns end(), so an answer without a usable record
    // gives an empty list as well.
    const nlohmann::json record = KQBackendRequest::lastUserInfo(envelope);
    const auto list = record.find("jobtypeList");
    return list == record.end() ? std::vector<Node>() : nodesOf(*list, 0);
}

void KQChoosePositionController::viewDidLoad() {
    auto table = tableView();
    table->registerClass<ui::TableViewCell>(kReuseIdentifier);
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorInset = kNoInsets;
    table->layoutMargins = kNoInsets;
    // Deeper levels keep the title and the nodes their parent gave them.
    if (hierarchyIndex_ != 0) return;
    setTitle("选择职位");
    getData();
}

void KQChoosePositionController::getData() {
    auto account = KQAccountTool::account();
    KQRequest request{KQService::Center, "MemberContacts", "GetpPopularAndJobClass",
                      KQBackendRequest::accountHeaders(account.get())};
    request.busyText = "加载中...";
    KQBackendRequest::sendAccepted(
        *this, std::move(request), [](KQChoosePositionController& screen, const nlohmann::json& envelope) {
            auto nodes = nodesOfAnswer(envelope);
            // The nodes are appended to the rows already there, not put in their place;
            // viewDidLoad asks for them once.
            screen.dataArr_.insert(screen.dataArr_.end(), std::make_move_iterator(nodes.begin()),
                                   std::make_move_iterator(nodes.end()));
            screen.tableView()->reloadData();
        });
}

int KQChoosePositionController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQChoosePositionController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier, indexPath);
    // A negative row becomes a huge size_t, so the single comparison with the size covers both
    // ends of the range.
    const auto row = size_t(indexPath.row);
    cell->textLabel()->setText(row < dataArr_.size() ? dataArr_[row].name : std::string());
    return cell;
}

void KQChoosePositionController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                           const ui::IndexPath&) {
    // A cell has insets of its own, so zeroing those of the table in viewDidLoad is not enough for
    // separators of full width.
    cell.separatorInset = kNoInsets;
    cell.layoutMargins = kNoInsets;
}

void KQChoosePositionController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = size_t(indexPath.row);
    if (row >= dataArr_.size()) return;
    // A copy: choosing pops this level, which may release it and its nodes.
    const Node node = dataArr_[row];
    // This tests whether the list is present, not whether it has elements: a branch with no
    // children opens an empty level.
    if (node.jobtype)
        openBranch(node);
    else
        chooseLeaf(node);
}

void KQChoosePositionController::openBranch(const Node& node) {
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    // The cast also turns a missing storyboard or a scene of another class into null, which the
    // check below catches before anything is pushed.
    auto next = std::dynamic_pointer_cast<KQChoosePositionController>(
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(kScene) : nullptr);
    auto navigation = navigationController();
    if (!next || !navigation) {
        std::fprintf(stderr, "position classes: no next level to open\n");
        return;
    }
    next->setTitle(node.name);
    // Must be set before the new level's viewDidLoad runs: with the index still 0 it would replace
    // the title and load the whole tree again.
    next->setHierarchyIndex(hierarchyIndex_ + 1);
    next->dataArr_.insert(next->dataArr_.end(), node.jobtype->begin(), node.jobtype->end());
    navigation->pushViewController(next, true);
}

void KQChoosePositionController::chooseLeaf(const Node& node) {
    auto navigation = navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    // The form sits directly below the first level. On a stack too short to hold one, every
    // level still goes: back to the stack's root.
    const long index = long(stack.size()) - hierarchyIndex_ - 2;
    // With root, form, level 0 and level 1 on the stack and the leaf on level 1, the index is 4 -
    // 1 - 2 = 1, the form. With level 0 alone it is 1 - 0 - 2 = -1, and the first screen of the
    // stack is the target.
    if (index < 0 || size_t(index) >= stack.size()) {
        if (!stack.empty()) navigation->popToViewController(stack.front(), true);
        return;
    }
    auto target = stack[size_t(index)];
    // The name is handed over before the pop, so that the form already has it when it shows again.
    if (auto* form = dynamic_cast<KQPositionClassTarget*>(target.get())) form->setChosenPositionClass(node.name);
    navigation->popToViewController(target, true);
}
