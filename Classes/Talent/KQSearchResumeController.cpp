/*
 * Sets up the shared search form for resumes and adds a button for the collected ones. The
 * constructor hands the base class its texts, scene names and history path, so the form's own
 * behaviour stays in KQSearchFormController. What is added here is the right bar item, the push it
 * triggers and the cell used for history rows.
 */
#include "Classes/Talent/KQSearchResumeController.h"

#include "Classes/Jobs/KQChoosePublicTimeController.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Talent/KQCollectResumeController.h"
#include "Classes/Talent/KQSearchResumeCell.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

void KQSearchResumeController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQSearchResumeController>(); });
    // The time screen is registered under the same segue name that the constructor passes to the
    // form; the two must stay equal.
    KQChoosePublicTimeController::registerScene(kStoryboard, kTimeSegue);
}

// Designated initializers must follow the order in which the fields are declared.
KQSearchResumeController::KQSearchResumeController()
    : KQSearchFormController({.title = "搜索简历",
                              .pageName = "企业搜索简历页",
                              .keywordPlaceholder = "请输入要搜索的简历关键字",
                              .storyboard = kStoryboard,
                              .resultsScene = kResultsScene,
                              .timeSegue = kTimeSegue,
                              .emptyHistoryText = "暂无搜索历史",
                              .clearHistoryText = "清除搜索历史",
                              .historyPath = &KQSearchHistory::resumeHistoryPath}) {}

void KQSearchResumeController::viewDidLoad() {
    KQSearchFormController::viewDidLoad();
    // The callback receives the controller as an argument instead of capturing it, as the item
    // belongs to the controller's own navigation item and an owning capture would form a cycle.
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        kCollectTitle,
        base::whileAlive(*this, [](KQSearchResumeController& self, ui::BarButtonItem&) { self.collect(); })));
}

void KQSearchResumeController::collect() {
    // Outside a navigation controller the tap does nothing.
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<KQCollectResumeController>(), true);
}

std::shared_ptr<ui::TableViewCell> KQSearchResumeController::historyCell(
    ui::TableView& tableView, const std::shared_ptr<KQSearchPositonModel>& entry) {
    auto cell = KQSearchResumeCell::cellWithTableView(tableView);
    cell->setModel(entry);
    return cell;
}
