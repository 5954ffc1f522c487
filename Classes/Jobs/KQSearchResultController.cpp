/*
 * Runs the screen that lists positions found by a job search and lets the user refine them, tick
 * several and collect or apply for them together. Two shared records feed each search:
 * searchModel_ with the keyword, order and coordinates, and model_ with the values of the salary
 * and more panels. Panels and the nearby switch write into these records and then call resetList,
 * whose request fields come from searchFields. Ticks live both in the row records and in two lists
 * of ids, which sendTicks joins into one request. Records must be up to date before resetList
 * runs.
 */
#include "Classes/Jobs/KQSearchResultController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "Classes/Jobs/KQMoreFilterController.h"
#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#include "Classes/Jobs/KQSalaryRangeController.h"
#include "Classes/Jobs/KQSearchOrderByTableViewController.h"
#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQLocationConverter.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/widgets/KQFilterBar.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

std::optional<std::string> KQSearchResultController::pageName() const {
    return kPageName;
}

// The base class gets two descriptions: how the search is sent and worded, and how a row is made,
// filled, measured and opened. The bind and select callbacks capture this, so they belong to this
// one screen and must not be handed to another object that outlives it.
KQSearchResultController::KQSearchResultController()
    : KQSearchResultsList(
          {.action = "SearchJobOffersMore",
           .placeholder = "搜索职位",
           .returnKey = ui::ReturnKeyType::Search,
           .noneFoundText = "没有找到此类工作哦",
           .historyPath = &KQSearchHistory::positionHistoryPath},
          {.reuseIdentifier = KQSearchResultCell::kReuseIdentifier,
           .make = [] { return KQSearchResultCell::make(); },
           .bind = [this](KQSearchResultCell& cell, const std::shared_ptr<KQSearResultModel>& item,
                          const ui::IndexPath& indexPath) { bindRow(cell, item, indexPath); },
           .rowHeight = KQSearchResultCell::kRowHeight,
           .select =
               [this](const std::shared_ptr<KQSearResultModel>& item, const ui::IndexPath&) {
                   // A tapped row opens a fresh details screen that is given only the position's
                   // id, not the record. A record without an id passes an empty text, and without
                   // a navigation controller the new screen is simply dropped.
                   auto details = std::make_shared<KQPositionAndCompanyDetailsController>();
                   details->setPositionManagementId(item->ID.value_or(""));
                   details->setIsAdd("1");
                   if (auto navigation = navigationController())
                       navigation->pushViewController(details, true);
               }}) {}

void KQSearchResultController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQSearchResultController>(); });
}

// --- Loading

void KQSearchResultController::viewDidLoad() {
    // The order matters. Criteria come first because later steps dereference searchModel_ and
    // model_ without a test. The layout follows, since pages_ needs the table and initFilter needs
    // the footer and the sort label. resetList is last, when the whole screen stands.
    takeCriteria();
    buildLayout();
    installSearchField();
    pages_.attach(*this, tableView());
    initFilter();
    startLocating();
    resetList();
}

void KQSearchResultController::buildLayout() {
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    const auto bounds = root.bounds();
    // The table fills what the two bars leave. On a view 667 high, with a filter bar of 40 for
    // example, it would start at 40 and be 667 - 40 - 49 = 578 high.
    auto table = addTable(ui::Rect::make(0, kFilterBarHeight, bounds.width(),
                                         bounds.height() - kFilterBarHeight - kButtonBarHeight));
    KQSearchResultCell::registerWithTable(*table);
    buildFilterBar(root);
    buildButtonBars(root);
}

void KQSearchResultController::buildFilterBar(ui::View& root) {
    auto views =
        KQFilterBar::make(root, kFilterBarHeight,
                          {{"orderBy", "orderbyLabel", "orderbyImg", kDefaultOrderName,
                            KQFormControls::action(*this, &KQSearchResultController::orderBy)},
                           {"SalaryRange", "xinzhiLabel", "xinzhiImg", "薪资",
                            KQFormControls::action(*this, &KQSearchResultController::SalaryRange)},
                           {"MoreScreening", "gengduoLabel", "gengduoImg", "更多",
                            KQFormControls::action(*this, &KQSearchResultController::MoreScreening)}},
                          KQFormControls::action(*this, &KQSearchResultController::clickNearbyBtn));
    // The tabs come back in the order they were passed above: sort, salary, more. The enum Tab has
    // the same order and highlightTab turns it into an index, so a new or moved tab must be
    // changed in all of these places.
    headerView_ = views.bar;
    orderbyLabel_ = views.tabs[0].label;
    orderbyImg_ = views.tabs[0].image;
    xinzhiLabel_ = views.tabs[1].label;
    xinzhiImg_ = views.tabs[1].image;
    gengduoLabel_ = views.tabs[2].label;
    gengduoImg_ = views.tabs[2].image;
    nearbyBtn_ = views.nearby;
}

void KQSearchResultController::buildButtonBars(ui::View& root) {
    const auto bounds = root.bounds();
    // Each button takes half the bar: at a width of 320, collect covers 0 to 160 and apply 160 to
    // 320.
    const double half = bounds.width() / 2;
    const auto barFrame =
        ui::Rect::make(0, bounds.height() - kButtonBarHeight, bounds.width(), kButtonBarHeight);
    // The flexible top margin keeps a bar at the bottom edge when the view changes height, and the
    // flexible width lets it follow the view's width.
    const unsigned atBottom = ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin;

    // Collect and apply to the ticked positions.
    auto actions = std::make_shared<ui::View>(barFrame);
    actions->setAccessibilityLabel("actionBar");
    actions->setAutoresizingMask(atBottom);
    root.addSubview(actions);
    auto collect =
        KQFormControls::button(*actions, "shoucang", ui::Rect::make(0, 0, half, kButtonBarHeight), "收藏职位",
                               KQFormControls::action(*this, &KQSearchResultController::shoucang));
    collect->setBackgroundColor(ui::Color::rgb255(245, 166, 35));
    auto apply = KQFormControls::button(*actions, "shenqing", ui::Rect::make(half, 0, half, kButtonBarHeight),
                                        "申请职位",
                                        KQFormControls::action(*this, &KQSearchResultController::shenqing));
    apply->setBackgroundColor(KQThemeColor());
    for (const auto& button : {collect, apply}) {
        button->setTitleColor(ui::Color::white());
        button->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    }
    // These masks replace the one set in the loop. Each button also gives way on the side facing
    // its neighbour, so that extra width is shared between the two rather than taken by one.
    collect->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleRightMargin);
    apply->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleLeftMargin);

    // Reset and OK of the salary and more panels, over the button bar while one of them is open.
    footer2View_ =
        KQFilterBar::confirmBar(root, barFrame.minY(), kButtonBarHeight,
                                KQFormControls::action(*this, &KQSearchResultController::reSelection),
                                KQFormControls::action(*this, &KQSearchResultController::okSelection));
}

void KQSearchResultController::initFilter() {
    auto board = ui::Storyboard::storyboardWithName(kStoryboard);
    // Without the storyboard this gives null, and the casts below also give null for a scene of
    // another class. That is why each panel pointer is tested before a method is called on it.
    auto make = [&](const char* scene) {
        return board ? board->instantiateViewControllerWithIdentifier(scene) : nullptr;
    };
    auto sort = std::dynamic_pointer_cast<KQSearchOrderByTableViewController>(
        make(KQSearchOrderByTableViewController::kScene));
    auto salary = std::dynamic_pointer_cast<KQSalaryRangeController>(make(KQSalaryRangeController::kScene));
    auto more = std::dynamic_pointer_cast<KQMoreFilterController>(make(KQMoreFilterController::kScene));

    auto& root = *view();
    const auto bounds = root.bounds();
    const double top = kFilterBarHeight;
    const double footerTop = bounds.height() - kButtonBarHeight;
    // The sort panel reaches down to the bottom of the view because it has no confirm bar. The
    // other two end where that bar begins: on a view 667 high they stop at 667 - 49 = 618.
    KQFilterBar::embedPanel(*this, sort, top, bounds.height());
    KQFilterBar::embedPanel(*this, salary, top, footerTop);
    KQFilterBar::embedPanel(*this, more, top, footerTop);
    // The OK button lets both panels write, so both see the record from the start: an OK of a
    // panel never opened then writes back what the record holds (the job type copied above).
    if (salary) salary->setModel(model_);
    if (more) more->setModel(model_);
    if (sort) {
        // The sort panel keeps this callback, so it holds the screen weakly. A strong pointer
        // could make screen and panel keep each other alive. If the screen is gone, the callback
        // does nothing.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        sort->setSelectedOrderBy([weak] {
            if (auto screen = std::static_pointer_cast<KQSearchResultController>(weak.lock())) {
                // The sort block: the chosen order is in the criteria already.
                screen->refreshSortName();
                // Old coordinates are dropped first, so an order that does not need the location
                // searches without them. SearchType "2" needs them: when no location is known yet,
                // the error shows and the return leaves the panel open and the list as it was.
                screen->searchModel_->Latitude = "";
                screen->searchModel_->Longitude = "";
                if (screen->searchModel_->SearchType == "2" && !screen->takeLocation()) {
                    KQProgressHUD::showError(kNoLocationText);
                    return;
                }
                // This closes the panel and starts the new search, and it also lets the salary and
                // more panels write their values, just as their own OK button does.
                screen->okSelection();
            }
        });
    }
    // These members are weak and don't keep the panels alive, so their getters can return null and
    // each caller has to test the result.
    searchOrderByController_ = sort;
    salaryRangeController_ = salary;
    moreFilterController_ = more;
    // The panels lie over the list; the bars stay on top of them.
    if (auto footer = footer2View()) root.bringSubviewToFront(footer.get());
    refreshSortName();
}

void KQSearchResultController::refreshSortName() {
    auto label = orderbyLabel();
    if (!label) return;
    // A missing name and an empty one are treated alike: both show the default order's name.
    const auto& name = searchModel_->SearchTypeName;
    label->setText(name && !name->empty() ? *name : kDefaultOrderName);
}

// --- Appearing

void KQSearchResultController::viewDidDisappear(bool) {
    // Locating may still be running here, since didUpdateLocations stops it only once a first
    // location has come in.
    stopLocating();
}

// --- The list

void KQSearchResultController::clearRows() {
    // Rows and ticks go together: ids left in the tick lists would belong to positions no longer
    // shown, and the next collect or apply would still send them. With the records gone,
    // clearTicks only has the two lists left to empty.
    rows_.records.clear();
    clearTicks();
}

std::size_t KQSearchResultController::takeRows(const nlohmann::json& userInfo,
                                               KQPagedList::Placement placement) {
    return KQTakeRecords(rows_.records, userInfo, placement);
}

KQPagedList::ExtraFields KQSearchResultController::searchFields() const {
    // The fields are read from the two records at the moment of the call. Sort and nearby change
    // searchModel_, salary and more change model_, so a change made after the request is built is
    // not part of it. Cleared coordinates are sent as empty texts.
    const auto& criteria = *searchModel_;
    const auto& filters = *model_;
    KQPagedList::ExtraFields fields;
    fields.leading = {
        {"PostName", criteria.keywordHeader()},
        {"PostCity", KQShaixuanModel::optionHeader(criteria.area)},
        {"RecentlyTime", criteria.recentlyTimeHeader()},
        {"ExperienceYear", KQShaixuanModel::optionHeader(filters.experience)},
        {"AcademicRequirements", KQShaixuanModel::optionHeader(filters.education)},
        {"MonPayroll", filters.MonPayroll},
        {"DayPayroll", filters.DayPayroll},
        {"HourPayroll", filters.HourPayroll},
        {"CompanySize", KQShaixuanModel::optionHeader(filters.guiMo)},
        {"JobType", KQShaixuanModel::optionHeader(filters.workType)},
        {"CompanyType", KQShaixuanModel::optionHeader(filters.xingZhi)},
    };
    fields.trailing = {
        {"Latitude", criteria.Latitude},
        {"Longitude", criteria.Longitude},
        {"SearchType", criteria.SearchType},
    };
    return fields;
}

void KQSearchResultController::saveSearchModle() {
    saveSearch(searchModel_->positionNum);
}

// --- Rows

void KQSearchResultController::bindRow(KQSearchResultCell& cell,
                                       const std::shared_ptr<KQSearResultModel>& item,
                                       const ui::IndexPath& indexPath) {
    // Cells are reused, so everything about the tick button is set anew for each row. The tag is
    // the row number by which selectedBtnClick finds the record.
    if (auto tick = cell.selectedBtn()) {
        tick->setHidden(false);
        tick->setTag(indexPath.row);
        // Without this removal a reused cell would collect one more handler at each binding, and a
        // tap handled twice would tick and untick at once.
        tick->removeTarget(this);
        tick->addTarget(this, ui::ControlEventTouchUpInside,
                        KQFormControls::action(*this, &KQSearchResultController::selectedBtnClick));
        // The state comes from the record, not from the cell, which may still show the tick of the
        // row it displayed before.
        tick->setSelected(item->IsSelected);
    }
    cell.setModel(item);
}

// --- Ticks, collect and apply

void KQSearchResultController::selectedBtnClick(ui::Button& sender) {
    const int row = sender.tag();
    // The tag is checked against the records held now, as the list may have changed since the
    // button was bound. With 20 records, rows 0 to 19 pass.
    if (row < 0 || row >= static_cast<int>(rows_.records.size())) return;
    auto& item = *rows_.records[static_cast<size_t>(row)];
    // The button is switched first and the record copies its state, so the two agree before the
    // lists are changed.
    sender.setSelected(!sender.isSelected());
    item.IsSelected = sender.isSelected();
    const std::string id = item.ID.value_or("");
    const std::string company = item.getFromCompanyId().value_or("");
    if (item.IsSelected) {
        seletedArr_.push_back(id);
        seletedCompanyArr_.push_back(company);
        return;
    }
    // Taking the tick away removes the position by its id, not by its place, so the order of
    // ticking does not matter.
    std::erase(seletedArr_, id);
    // One entry of the company per ticked position of it.
    if (auto it = std::find(seletedCompanyArr_.begin(), seletedCompanyArr_.end(), company);
        it != seletedCompanyArr_.end()) {
        // Only one entry goes. If positions 7 and 9 of company 3 are ticked, the companies are 3,
        // 3; unticking 7 leaves position 9 and a single 3. Erasing by value would remove both and
        // leave position 9 without its company.
        seletedCompanyArr_.erase(it);
    }
}

void KQSearchResultController::shoucang() {
    sendTicks(false);
}

void KQSearchResultController::shenqing() {
    sendTicks(true);
}

void KQSearchResultController::sendTicks(bool apply) {
    // The account is held in a local for the whole method, as its raw pointer is passed on twice.
    // The checks go from visitor to empty selection to running request, so a visitor is sent to
    // the login before hearing about missing ticks.
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        // The visitor gate shows the login screen instead.
        if (auto navigation = navigationController()) navigation->pushViewController(nullptr, true);
        return;
    }
    if (seletedArr_.empty()) {
        KQProgressHUD::showError(apply ? "请选择您要申请的职位" : "请选择您要收藏的职位");
        return;
    }
    // Both send the ticks and the first answer clears them: while either runs, neither goes.
    if (KQBackendRequest::isRunning(*this, "AddReceiveCV") ||
        KQBackendRequest::isRunning(*this, "CollectionJobs"))
        return;
    // Builds a comma list: "7" and "9" become "7,9", and a single id stays without a comma.
    auto join = [](const std::vector<std::string>& list) {
        std::string joined;
        for (const auto& piece : list) joined += (joined.empty() ? "" : ",") + piece;
        return joined;
    };
    auto headers = KQBackendRequest::accountHeaders(account.get());
    // Only an application names the companies. Because one entry is kept per tick, a company with
    // two ticked positions appears twice.
    if (apply) headers.emplace_back("ToCompanyId", join(seletedCompanyArr_));
    headers.emplace_back("PositionManagementId", join(seletedArr_));
    KQRequest request{KQService::Center, kMemberContacts, apply ? "AddReceiveCV" : "CollectionJobs",
                      std::move(headers)};
    request.busyText = apply ? "正在申请" : "正在收藏";
    request.oneAtATime = "";
    KQBackendRequest::send(*this, std::move(request),
                           [apply](KQSearchResultController& screen, const KQAnswer& answer) {
                               // Without a network the ticks stay, so the user can try again
                               // without choosing anew. With other outcomes they are cleared, also
                               // when the request was refused.
                               if (answer.outcome == KQRequestOutcome::NoNetwork)
                                   return KQBackendRequest::end(answer);
                               screen.clearTicks();
                               // clearTicks changes only the records and lists. The reload binds
                               // the visible rows again, which is what removes the ticks from
                               // their buttons.
                               if (auto table = screen.tableView()) table->reloadData();
                               if (answer.accepted())
                                   KQProgressHUD::showSuccess(apply ? "申请成功" : "收藏成功");
                               else
                                   KQProgressHUD::showError(answer.message());
                           });
}

void KQSearchResultController::clearTicks() {
    // The flags in the records and the two lists describe the same selection, so they are reset
    // together. Clearing only the lists would leave rows that look ticked but are not sent.
    for (const auto& item : rows_.records) item->IsSelected = false;
    seletedArr_.clear();
    seletedCompanyArr_.clear();
}

// --- Filter bar

void KQSearchResultController::orderBy() {
    openTab(Tab::Sort);
}

void KQSearchResultController::SalaryRange() {
    openTab(Tab::Salary);
}

void KQSearchResultController::MoreScreening() {
    openTab(Tab::More);
}

void KQSearchResultController::openTab(Tab tab) {
    auto image = tab == Tab::Sort ? orderbyImg() : tab == Tab::Salary ? xinzhiImg() : gengduoImg();
    // The highlighted image is the only note of which tab is open. A second tap on that tab closes
    // its panel, while a tap on another one goes on and switches panels directly.
    if (image && image->isHighlighted()) {
        hideFilterView();
        return;
    }
    auto sort = searchOrderByController();
    auto salary = salaryRangeController();
    auto more = moreFilterController();
    // The panel receives the current record each time it opens, because setModel or reSelection
    // may have put another one in place of the one it got in initFilter.
    if (tab == Tab::Sort && sort) sort->setSearchModel(searchModel_);
    if (tab == Tab::Salary && salary) salary->setModel(model_);
    if (tab == Tab::More && more) more->setModel(model_);
    auto show = [](const std::shared_ptr<ui::ViewController>& panel, bool shown) {
        if (panel) panel->view()->setHidden(!shown);
    };
    show(sort, tab == Tab::Sort);
    show(salary, tab == Tab::Salary);
    show(more, tab == Tab::More);
    // Sorting needs no confirm bar, since choosing an order applies it at once through the
    // callback set in initFilter.
    if (auto footer = footer2View()) footer->setHidden(tab == Tab::Sort);
    // The swipe back is off while a panel is open and comes back in hideFilterView, so a panel
    // should be closed through that method and not merely hidden.
    setSwipeBack(false);
    highlightTab(tab);
}

void KQSearchResultController::highlightTab(std::optional<Tab> tab) {
    // The enum value serves as the index: Sort is 0, Salary 1, More 2. No tab becomes -1, which
    // matches none of the three.
    KQFilterBar::highlight(
        {{orderbyLabel(), orderbyImg()}, {xinzhiLabel(), xinzhiImg()}, {gengduoLabel(), gengduoImg()}},
        tab ? static_cast<int>(*tab) : -1);
}

void KQSearchResultController::hideFilterView() {
    if (auto footer = footer2View()) footer->setHidden(true);
    // The panels are of three unrelated types, so they are cast to their common base to go through
    // one loop. Panels that don't exist are skipped.
    for (const std::shared_ptr<ui::ViewController>& panel :
         {std::static_pointer_cast<ui::ViewController>(searchOrderByController()),
          std::static_pointer_cast<ui::ViewController>(salaryRangeController()),
          std::static_pointer_cast<ui::ViewController>(moreFilterController())}) {
        if (panel) panel->view()->setHidden(true);
    }
    setSwipeBack(true);
    highlightTab(std::nullopt);
}

void KQSearchResultController::reSelection() {
    // Reset replaces the record instead of emptying it, so both panels must be given the new one;
    // otherwise they would go on writing into the old. No search starts until OK, and the chosen
    // order stays because it lives in searchModel_.
    model_ = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
    if (auto salary = salaryRangeController()) salary->setModel(model_);
    if (auto more = moreFilterController()) more->setModel(model_);
    refreshSortName();
}

void KQSearchResultController::okSelection() {
    hideFilterView();
    // Both panels write their values into the record before resetList, because the new search
    // reads them from there. In the other order it would still use the former filters.
    if (auto salary = salaryRangeController()) salary->ok();
    if (auto more = moreFilterController()) more->ok();
    resetList();
}

// --- Nearby

void KQSearchResultController::clickNearbyBtn(ui::Button& sender) {
    if (sender.isSelected()) {
        // The coordinates go before the new search's first page is sent.
        searchModel_->Latitude = "";
        searchModel_->Longitude = "";
        sender.setSelected(false);
        resetList();
        return;
    }
    // Without a location nothing changes: the button stays unselected and the present list
    // remains.
    if (!location_) {
        KQProgressHUD::showError(kNoLocationText);
        return;
    }
    // The result can be ignored because location_ was tested just above. The coordinates have to
    // be in the criteria before resetList sends them.
    takeLocation();
    sender.setSelected(true);
    resetList();
}

bool KQSearchResultController::takeLocation() {
    if (!location_) return false;
    // The two steps build on each other: the device's WGS-84 position becomes GCJ-02, and only
    // that can be turned into Baidu's BD-09. Skipping or swapping a step would shift the point on
    // the map.
    const auto gcj = KQLocationConverter::transformFromWGSToGCJ(location_->coordinate);
    const auto bd = KQLocationConverter::transformFromGCJToBaidu(gcj);
    searchModel_->Latitude = KQSearchPositonModel::coordinateText(bd.latitude);
    searchModel_->Longitude = KQSearchPositonModel::coordinateText(bd.longitude);
    return true;
}

void KQSearchResultController::didUpdateLocations(device::LocationManager& manager,
                                                  const std::vector<device::Location>& locations) {
    // The first location is kept for the life of the screen, and updates that were already on
    // their way are ignored. From a batch the last entry is taken, which is the newest one.
    if (locations.empty() || location_) return;
    location_ = locations.back();
    manager.stopUpdatingLocation();
}
