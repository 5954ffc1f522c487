/*
 * Shows a company's interviews day by day: a strip of days above a paged table of the candidates
 * for the selected day. loadDate asks for the days, daysAnswered replaces the strip, and the
 * strip's offset then decides the day: selectedItem turns it into an index and showDay swaps in
 * that day's rows. rows_, pages_ and itemIndex_ describe the visible day, while keptDays_ holds
 * the days left behind. origDateArr_, dateArr_ and the button tags share one index, so they must
 * change together.
 */
#include "Classes/Talent/KQInterviewListViewController.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "Classes/Kit/categories/UIView+Extension.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQCommonResumeManageCellModel.h"
#include "Classes/Talent/KQInterviewListCell.h"
#include "Classes/Talent/KQResumeManageListController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace {
constexpr const char* kInterviewDayResumeType = "2";
const ui::Color kDayNormalColour = ui::Color::white(153 / 255.0);
const ui::Color kDaySelectedColour = ui::Color::white(51 / 255.0);

// A day button selected or not, with its title's colour.
void markDay(ui::Button& button, bool selected) {
    // The title is a label of its own among the button's subviews, so it has to be recoloured by
    // hand.
    button.setSelected(selected);
    for (const auto& subview : button.subviews())
        if (auto title = std::dynamic_pointer_cast<ui::Label>(subview))
            title->setTextColor(selected ? kDaySelectedColour : kDayNormalColour);
}
}  // namespace

KQInterviewListViewController::KQInterviewListViewController()
    : rows_(
          {.reuseIdentifier = KQInterviewListCell::kReuseIdentifier,
           .make = [] { return KQInterviewListCell::make(); },
           .bind = [](KQInterviewListCell& cell, const std::shared_ptr<KQCommonResumeManageCellModel>& record,
                      const ui::IndexPath&) { cell.setModel(record); },
           .rowHeight = KQInterviewListCell::kRowHeight,
           .select =
               [this](const std::shared_ptr<KQCommonResumeManageCellModel>& record, const ui::IndexPath&) {
                   KQResumeManageListController::openDetails(*this, *record, nullptr);
               },
           .deselectAnimated = false}),
      pages_(KQResumeManageListController::recruitmentPolicy(),
             {.fields =
                  [this] {
                      // Read when the fields are asked for, so it is the day selected at that
                      // moment. The server gets back its own text for the day, not the title on
                      // the button.
                      const std::string day = hasDay(itemIndex_) ? origDateArr_[itemIndex_] : std::string();
                      return KQPagedList::ExtraFields{
                          .leading = {{"InterviewTime", day}, {"ResumeType", kInterviewDayResumeType}}};
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      return KQTakeRecords(rows_.records, userInfo, placement);
                  },
              .mayAsk =
                  [this](bool firstPage) {
                      // A day without a time cannot be asked for. The message appears for the
                      // first page only, so that loading further pages stays silent.
                      if (hasDay(itemIndex_) && !origDateArr_[itemIndex_].empty()) return true;
                      if (firstPage) KQProgressHUD::showError(kNoDaysText);
                      return false;
                  }}) {}

void KQInterviewListViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(ui::Color::groupTableViewBackground());
    const ui::Rect bounds = root->bounds();
    auto strip = std::make_shared<ui::ScrollView>(ui::Rect::make(0, 0, bounds.width(), kStripHeight));
    strip->setAccessibilityLabel("dateScrollView");
    strip->setBackgroundColor(ui::Color::white());
    strip->showsHorizontalScrollIndicator = false;
    strip->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root->addSubview(strip);
    dateScrollView_ = strip;
    auto table = std::make_shared<ui::TableView>(
        ui::Rect::make(0, kStripHeight + 1, bounds.width(), bounds.height() - kStripHeight - 1));
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->addSubview(table);
    tableView_ = table;

    // Strip and table get the same delegate, so the scroll callbacks must check which of them is
    // reporting. shared_from_this needs the controller to be held by a shared_ptr already.
    auto self = std::static_pointer_cast<KQInterviewListViewController>(shared_from_this());
    strip->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    loadDate();

    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    KQInterviewListCell::registerWithTable(*table);
    table->rowHeight = KQInterviewListCell::kRowHeight;
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = ui::Color::rgb255(229, 229, 229);
    // The first rows load once the days are known and one is selected.
    pages_.attach(*this, table);
}

void KQInterviewListViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (isNeedsRefreshData_) loadDate();
}

void KQInterviewListViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Set only after the screen has appeared: viewDidLoad asks for the first days, and later
    // appearances ask again in viewWillAppear.
    isNeedsRefreshData_ = true;
}

// --- Days

std::string KQInterviewListViewController::dayTitle(const std::string& interViewTime) {
    // The line break gives the title its two lines, month and day above the weekday; a time that
    // cannot be parsed gives an empty title.
    const auto at = base::dates::parse(interViewTime, kDayTimeFormat);
    return at ? base::dates::format(*at, "MM月dd日\nEEEE") : std::string();
}

// Picks the first time that is not before now, or the last one if all are past. With times at 1, 3
// and 5, now = 2 gives index 1 and now = 6 gives index 2. An unreadable time ends the search too
// and is selected. current counts only for an empty list, so asking for the days again moves the
// selection back to the day found here.
int KQInterviewListViewController::firstSelectedDay(const std::vector<std::string>& times, base::Date now,
                                                    int current) {
    int selected = current;
    for (size_t i = 0; i < times.size(); ++i) {
        selected = static_cast<int>(i);
        const auto at = base::dates::parse(times[i], kDayTimeFormat);
        if (!at || *at >= now) break;
    }
    return selected;
}

void KQInterviewListViewController::loadDate() {
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get(), "LoginPwd");
    // Renames the first account header, so this relies on the order in which accountHeaders
    // returns them; without headers there is nothing to rename.
    if (!headers.empty()) headers.front().first = "CompanyId";
    // Each call takes the next number and its answer must still match: if call 2 starts before
    // answer 1 arrives, answer 1 finds 2 and is dropped.
    const uint64_t generation = ++daysGeneration_;
    KQRequest request{KQService::Center, kMemberContacts, "GetInterviewTimesForCompany", std::move(headers)};
    // The request ends its busy view itself, also once the screen is gone.
    request.busyText = "加载中...";
    KQBackendRequest::send(*this, std::move(request),
                           [generation](KQInterviewListViewController& self, const KQAnswer& answer) {
                               // Days asked again since: the newer answer decides.
                               if (self.daysGeneration_ != generation) return;
                               if (answer.outcome == KQRequestOutcome::NoNetwork) {
                                   KQProgressHUD::showNotNetWork();
                                   return;
                               }
                               self.daysAnswered(answer.envelope);
                           });
}

void KQInterviewListViewController::daysAnswered(const nlohmann::json& envelope) {
    if (auto strip = dateScrollView()) Extension::removeSubviews(*strip);
    // Every day's rows go with the days they belonged to, and so do the answers on their way.
    keptDays_.clear();
    rows_.records.clear();
    pages_.moveTo({});
    if (auto footer = tableView() ? tableView()->refreshFooter() : nullptr) footer->resetNoMoreData();
    if (!KQBackendRequest::accepted(envelope)) {
        // A refused answer leaves strip and table empty; the reload is needed because the records
        // were cleared above.
        if (auto table = tableView()) table->reloadData();
        return;
    }
    origDateArr_.clear();
    dateArr_.clear();
    if (auto days = envelope.find("userInfo"); days != envelope.end() && days->is_array()) {
        for (const auto& day : *days) {
            // An entry that is no object still takes its place, as empty text, so that both arrays
            // keep the server's indexes; mayAsk turns such a day down.
            origDateArr_.push_back(day.is_object() ? KQBackendRequest::text(day, "InterViewTime")
                                                   : std::string());
            dateArr_.push_back(dayTitle(origDateArr_.back()));
        }
    }
    itemIndex_ = firstSelectedDay(origDateArr_, base::Date::now(), itemIndex_);
    buildStrip();
}

double KQInterviewListViewController::dayWidth() const {
    return ui::Screen::main().bounds().width() / kDaysInView;
}

bool KQInterviewListViewController::hasDay(int index) const {
    // itemIndex_ can point past the list, for instance when there are no days, so it is checked
    // here before it indexes origDateArr_.
    return index >= 0 && index < static_cast<int>(origDateArr_.size());
}

// Only adds views, so daysAnswered must have emptied the strip first. Offsets are computed with
// dayWidth(), which click and selectedItem must use as well to arrive at the same index.
void KQInterviewListViewController::buildStrip() {
    auto strip = dateScrollView();
    if (!strip) return;
    const double width = dayWidth();
    const double height = strip->bounds().height();
    strip->setContentSize({width * static_cast<double>(dateArr_.size()), height});
    for (size_t i = 0; i < dateArr_.size(); ++i) {
        const double x = width * static_cast<double>(i);
        // Each button is a point narrower than its day, and the divider takes that point: with
        // days 75 wide, button 0 covers 0 to 74 and its divider 74 to 75. The last day has no
        // divider.
        auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(x, 0, width - 1, height));
        button->setTag(static_cast<int>(i));
        button->setAccessibilityLabel("day" + std::to_string(i));
        // The day's two lines are a label of their own: the button's title lays out one line.
        auto title = KQFormControls::label(*button, "dayTitle", button->bounds(), 12, kDayNormalColour,
                                           ui::TextAlignment::Center);
        title->setNumberOfLines(2);
        title->setText(dateArr_[i]);
        title->setUserInteractionEnabled(false);
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQInterviewListViewController::click));
        strip->addSubview(button);
        if (i + 1 == dateArr_.size()) continue;
        auto divider =
            std::make_shared<ui::View>(ui::Rect::make(width * static_cast<double>(i + 1) - 1, 10, 1, 30));
        divider->setBackgroundColor(ui::Color::rgb255(239, 239, 241));
        strip->addSubview(divider);
    }
    const double target = width * itemIndex_;
    const bool moves = strip->contentOffset().x != target;
    // The scroll's end selects the day again: the same day, so it asks nothing twice.
    strip->setContentOffset({target, 0}, moves);
    // Called directly because no scroll, and so no end of one, follows when the offset is already
    // right.
    selectedItem();
}

// Only scrolls; the day is selected when scrollViewDidEndScrollingAnimation reports the end.
void KQInterviewListViewController::click(ui::Button& sender) {
    if (auto strip = dateScrollView()) strip->setContentOffset({dayWidth() * sender.tag(), 0}, true);
}

void KQInterviewListViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView == dateScrollView().get()) selectedItem();
}

void KQInterviewListViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    if (&scrollView == dateScrollView().get()) selectedItem();
}

void KQInterviewListViewController::selectedItem() {
    auto strip = dateScrollView();
    if (!strip) return;
    // Takes the nearest day: with days 75 wide, offset 160 is 2.13 days and gives 2, offset 190 is
    // 2.53 and gives 3.
    const int index = static_cast<int>(std::lround(strip->contentOffset().x / dayWidth()));
    for (const auto& subview : strip->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(subview))
            markDay(*button, button->tag() == index);
    showDay(index);
}

// Has three outcomes: rows at hand are shown without a request, a first page already on its way is
// waited for, and otherwise the table is emptied and the first page asked for. A day kept with no
// rows is therefore asked for again on the next visit.
void KQInterviewListViewController::showDay(int index) {
    auto table = tableView();
    auto footer = table ? table->refreshFooter() : nullptr;
    if (index != itemIndex_) {
        // The day left keeps what it had; answers still on their way for it are dropped.
        keptDays_[itemIndex_] = {std::move(rows_.records), pages_.position(),
                                 footer && footer->state() == ui::RefreshState::NoMoreData};
        // A day not visited yet has no entry, so next keeps its defaults and the day starts
        // without rows. A day taken back leaves the map, so keptDays_ holds only days that are not
        // showing.
        KeptDay next;
        if (auto kept = keptDays_.find(index); kept != keptDays_.end()) {
            next = std::move(kept->second);
            keptDays_.erase(kept);
        }
        itemIndex_ = index;
        rows_.records = std::move(next.rows);
        pages_.moveTo(std::move(next.position));
        // The one footer serves all days, so its end state has to be restored along with the rows.
        if (footer) {
            if (next.ended)
                footer->endRefreshingWithNoMoreData();
            else
                footer->resetNoMoreData();
        }
    }
    if (!rows_.records.empty()) {
        if (table) table->reloadData();
        return;
    }
    if (pages_.loadingFirstPage()) return;
    if (table) table->reloadData();
    pages_.start();
}

// --- Rows

int KQInterviewListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // The table is answered from rows_.records, so code that replaces the records must also reload
    // the table.
    return rows_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQInterviewListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return rows_.cellForRow(tableView, indexPath);
}

std::optional<double> KQInterviewListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                      const ui::IndexPath&) {
    return rows_.heightForRow();
}

void KQInterviewListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
    // Ends in the select callback given to rows_ in the constructor, which opens the candidate's
    // details.
    rows_.didSelectRow(tableView, indexPath);
}
