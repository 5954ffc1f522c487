/*
 * Groups the loaded interview rows by day and serves them to the table as one section per day.
 * When the rows change, rowsChanged() rebuilds the map from day to rows and the sorted list of
 * days. The table methods turn a section number into a day text through that list, then look up
 * its rows in the map. Both members therefore have to change together.
 */
#include "Classes/Resume/KQWaitInterviewListController.h"

#include <algorithm>

#include "Classes/Kit/models/KQShowsResumeStates.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "Classes/Resume/KQWaitInterviewListHeadCell.h"
#include "platform/base/Date.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"

void KQWaitInterviewListController::registerScene() {
    ui::Storyboard::registerScene(KQShowsResumeStates::kStoryboard, kScene,
                                  [] { return std::make_shared<KQWaitInterviewListController>(); });
}

// "2016/9/30 14:00" gives "2016/9/30". Without a blank, find() returns npos and the whole text is
// the day; rows without an interview time share the empty day.
std::string KQWaitInterviewListController::dayOf(const KQResumeStateCellModel& row) {
    const std::string time = row.InterViewTime.value_or("");
    return time.substr(0, time.find(' '));
}

// Each text is parsed once and sorted together with its date: "2016/10/2", "soon", "2016/9/30"
// become "2016/9/30", "2016/10/2", "soon". Plain text order would put October before September.
std::vector<std::string> KQWaitInterviewListController::sortedDays(std::vector<std::string> days) {
    std::vector<std::pair<std::optional<base::Date>, std::string>> keyed;
    keyed.reserve(days.size());
    // std::move is only a cast here; the text is taken when the pair is built, after parse() has
    // read it.
    for (auto& day : days) keyed.emplace_back(base::dates::parse(day, "yyyy/M/d"), std::move(day));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // Equal dates fall back to the text, so two spellings of one day have a fixed order. They
        // stay separate sections, because the map groups by text.
        if (a.first && b.first) return *a.first != *b.first ? *a.first < *b.first : a.second < b.second;
        // Here at most one side is a date, and that side comes first.
        if (a.first || b.first) return a.first.has_value();
        return a.second < b.second;
    });
    std::vector<std::string> sorted;
    sorted.reserve(keyed.size());
    for (auto& [date, day] : keyed) sorted.push_back(std::move(day));
    return sorted;
}

void KQWaitInterviewListController::rowsChanged() {
    std::map<std::string, std::vector<std::shared_ptr<KQResumeStateCellModel>>> byDay;
    // Rows are appended in the order of dataArr(), so a day keeps the order in which its rows were
    // loaded.
    for (const auto& row : dataArr()) byDay[dayOf(*row)].push_back(row);
    std::vector<std::string> days;
    for (const auto& [day, rows] : byDay) days.push_back(day);
    dataDic_ = std::move(byDay);
    dateArr_ = sortedDays(std::move(days));
}

std::shared_ptr<KQResumeStateCellModel> KQWaitInterviewListController::rowAt(const ui::IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(dateArr_.size())) return nullptr;
    // at() throws for a missing key; it finds this one because dateArr_ is made from the map's own
    // keys.
    const auto& rows = dataDic_.at(dateArr_[static_cast<size_t>(indexPath.section)]);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return nullptr;
    return rows[static_cast<size_t>(indexPath.row)];
}

int KQWaitInterviewListController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(dateArr_.size());
}

int KQWaitInterviewListController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(dateArr_.size())) return 0;
    return static_cast<int>(dataDic_.at(dateArr_[static_cast<size_t>(section)]).size());
}

std::optional<double> KQWaitInterviewListController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return KQWaitInterviewListHeadCell::kHeight;
}

std::shared_ptr<ui::View> KQWaitInterviewListController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                         int section) {
    auto head = KQWaitInterviewListHeadCell::make();
    head->setFrame(ui::Rect::make(0, 0, tableView.bounds().width(), KQWaitInterviewListHeadCell::kHeight));
    head->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // A section out of range still gets a head, only without a title.
    if (section >= 0 && section < static_cast<int>(dateArr_.size()))
        head->titleLabel()->setText(KQWaitInterviewListHeadCell::titleForDay(dateArr_[static_cast<size_t>(section)]));
    // The holder copies the head's frame, which starts at 0,0, so the head fills it exactly. The
    // autoresizing mask set above makes the head follow when the holder is resized.
    auto holder = std::make_shared<ui::View>(head->frame());
    holder->addSubview(head);
    return holder;
}
