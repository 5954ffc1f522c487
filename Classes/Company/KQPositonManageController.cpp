/*
 * Drives a list of positions from one array, dataArr_, which the paged loader fills and the table
 * shows with one section for each record. The filter labels hold the filter state: a choice writes
 * the label, then starts a load that reads it back. Row buttons carry their section as a tag,
 * which is turned into a record at the tap; from there on the record's ID is used, since sections
 * can shift before an answer arrives. Other screens report back through flags that viewWillAppear
 * consumes, or through a callback holding a weak reference.
 */
#include "Classes/Company/KQPositonManageController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/Company/KQWorkMangewCell.h"
#include "Classes/Jobs/KQPositionDetailsController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "Classes/Kit/models/KQShowsPositionResumes.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kArrowImage = "jiantou";
constexpr double kArrowWidth = 12;
constexpr double kArrowHeight = 8;

// Sets an absolute angle, not a further turn, so repeating a call with the same angle leaves the
// arrow where it is. A null arrow is ignored, because the callers pass whatever their weak
// references still give.
void turn(ui::ImageView* arrow, double radians, double duration) {
    if (!arrow) return;
    ui::View::animate(duration, 0, ui::AnimationCurveLinear,
                      [arrow, radians] { arrow->setTransform(ui::AffineTransform::rotation(radians)); });
}

// All of the company's positions, newest first, in one page that any answer carries (an empty
// list may come refused).
KQPagePolicy postedPositionsPolicy() {
    // With loadsMore off, the page size is also the most positions this list asks for: kPageSize,
    // 200.
    return KQPagePolicy{
        .action = "GetJobOffers",
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = KQPositonManageController::kPageSize,
        .onlyAcceptedCarryPage = false,
        .firstPage = KQPagePolicy::FirstPage::PullHeader,
        .loadsMore = false,
    };
}

}  // namespace

std::optional<std::string> KQPositonManageController::pageName() const {
    return kPageName;
}

// Both callbacks capture this and use dataArr_ and the labels. pages_ is declared last in the
// class, so those members are built before it and destroyed after it; keep that order.
KQPositonManageController::KQPositonManageController()
    : pages_(postedPositionsPolicy(),
             {.fields =
                  [this] {
                      // The filters are read from the labels when this runs, not when the screen
                      // is made. With "全职" and "招聘中" chosen it gives JobType "全职" and PostStatus
                      // kOpen; a label that does not exist yet counts as no filter.
                      return KQPagedList::ExtraFields{
                          .leading = {{"JobType", type() ? type()->text() : ""},
                                      {"PostStatus", postStatusFor(state() ? state()->text() : "")}}};
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      return KQTakeRecords(dataArr_, userInfo, placement);
                  }}) {}

void KQPositonManageController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQPositonManageController>(); });
}

// shared_from_this() needs a shared_ptr that already owns the screen, so this cannot be used in
// the constructor. The data source and the delegates are therefore connected from viewDidLoad on.
std::shared_ptr<KQPositonManageController> KQPositonManageController::self() {
    return std::static_pointer_cast<KQPositonManageController>(shared_from_this());
}

std::string KQPositonManageController::postStatusFor(const std::string& stateText) {
    if (stateText.empty()) return "";
    // The filter is recognised by its displayed text. The state menu is built from the same
    // constants, so a changed wording stays in step as long as both keep using them.
    return stateText == kOpenState ? KQPositionInfoModel::kOpen : KQPositionInfoModel::kClosed;
}

// --- Screen

void KQPositonManageController::viewDidLoad() {
    setTitle("职位管理");
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "新增职位", [run = KQFormControls::action(*this, &KQPositonManageController::add)](ui::BarButtonItem&) {
            run();
        }));
    auto& root = *view();
    root.setBackgroundColor(ui::Color::groupTableViewBackground());
    // Must come before the labels are cleared below, since type() and state() are dereferenced
    // there without a check.
    buildHeader(root);

    const auto bounds = root.bounds();
    // The table takes what the filter bar leaves: in a root 600 high it starts at 40 and is 560
    // high. The flexible mask lets it follow later size changes.
    auto table = std::make_shared<ui::TableView>(
        ui::Rect::make(0, kHeaderHeight, bounds.width(), bounds.height() - kHeaderHeight), ui::TableViewStyle::Grouped);
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    KQWorkMangewCell::registerWithTable(*table);
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorInset = {0, 0, 0, 0};
    table->layoutMargins = {0, 0, 0, 0};
    table->separatorColor = ui::Color::groupTableViewBackground();
    root.addSubview(table);
    tableView_ = table;
    // The loader needs its table before startRefresh() at the end of this method.
    pages_.attach(*this, table);

    // Empty texts mean no filter, so the first load asks for positions of every type and state.
    // They have to be set before that load reads them.
    type()->setText("");
    state()->setText("");
    startRefresh();
}

void KQPositonManageController::buildHeader(ui::View& root) {
    const double width = root.bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kHeaderHeight));
    header->setAccessibilityLabel("headerView");
    header->setBackgroundColor(ui::Color::white());
    header->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root.addSubview(header);
    headerView_ = header;

    // Two halves, each a control with its caption, the chosen text and an arrow.
    const auto filter = [&](int index, const char* caption, const char* outlet, void (KQPositonManageController::*click)(),
                            std::weak_ptr<ui::Label>& label, std::weak_ptr<ui::ImageView>& arrow) {
        // For a width of 320 each half is 160: the controls start at 0 and 160. Inside each, the
        // value runs from 65 to 130 and the arrow from 133 to 145, at a height of (40 - 8) / 2 =
        // 16. The value's width, half - 95, is what keeps it clear of the arrow.
        const double half = width / 2;
        auto control = KQFormControls::button(*header, std::string(outlet) + "Filter",
                                              ui::Rect::make(half * index, 0, half, kHeaderHeight), "",
                                              KQFormControls::action(*this, click));
        auto captionLabel = KQFormControls::label(*control, std::string(outlet) + "Caption",
                                                  ui::Rect::make(15, 10, 50, 20), 14, ui::Color::darkGray());
        captionLabel->setText(caption);
        auto value = KQFormControls::label(*control, outlet, ui::Rect::make(65, 10, half - 95, 20), 14,
                                           ui::Color::rgb255(232, 64, 60));
        auto image = std::make_shared<ui::ImageView>(ui::Image::named(kArrowImage));
        image->setAccessibilityLabel(std::string(outlet) + "Arrow");
        image->setFrame(
            ui::Rect::make(half - 27, (kHeaderHeight - kArrowHeight) / 2, kArrowWidth, kArrowHeight));
        control->addSubview(image);
        // The members are weak references, so they do not keep the views alive; their accessors
        // return null once the views are gone.
        label = value;
        arrow = image;
    };
    filter(0, "类型：", "type", &KQPositonManageController::typeBtnClick, type_, typeArrow_);
    filter(1, "状态：", "state", &KQPositonManageController::stateBtnClick, state_, stateArrow_);
}

void KQPositonManageController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Each flag is cleared before its work is done, so one report from another screen causes one
    // reload or one removal, not another at every later appearance.
    if (isNeedRefresh_) {
        isNeedRefresh_ = false;
        startRefresh();
    }
    if (isNeedDelete_) {
        isNeedDelete_ = false;
        // A reload may already have dropped the deleted position; then nothing matches and the
        // list stays as it is.
        auto it = std::find_if(dataArr_.begin(), dataArr_.end(),
                               [this](const auto& record) { return record->ID == deleteID_; });
        if (it != dataArr_.end()) dataArr_.erase(it);
    }
    // Needed even when neither flag was set, because newCountChanged() alters a record without
    // redrawing its row. After a removal it also renews the button tags: with section 2 erased,
    // the old section 3 becomes 2 and its buttons must say so.
    if (auto table = tableView()) table->reloadData();
}

// --- Filters

void KQPositonManageController::typeBtnClick() {
    showMenu(kTypeTitle, {"全职", "兼职", "实习"}, typeArrow().get());
}

void KQPositonManageController::stateBtnClick() {
    showMenu(kStateTitle, {kOpenState, kClosedState}, stateArrow().get());
}

// The missing header is checked before the arrow turns, so an arrow is not left pointing up
// without a menu. The menu is kept in menu_ so that choosing an item can dismiss it.
void KQPositonManageController::showMenu(const char* title, std::vector<std::string> items, ui::ImageView* arrow) {
    auto header = headerView();
    if (!header) return;
    turn(arrow, M_PI, 0.01);
    auto menu = KQDropdownMenu::menu();
    menu->setDelegate(std::weak_ptr<DropdownMenuDelegate>(self()));
    auto list = std::make_shared<KQDropdownMenuController>();
    list->setTitle(title);
    list->setDelegate(std::weak_ptr<DropdownMenuControllerDelegate>(self()));
    list->setDataArr(std::move(items));
    menu->setContentController(list);
    menu->showFrom(*header);
    menu_ = menu;
}

void KQPositonManageController::dropdownMenuControllerSlectedItem(KQDropdownMenuController& controller,
                                                                  const std::string& item) {
    // Both dropdowns report here and are told apart by the title showMenu() gave them; any title
    // other than kTypeTitle counts as the state filter.
    auto label = controller.title() == kTypeTitle ? type() : state();
    if (label) label->setText(item);
    if (menu_) menu_->dismiss();
    // Comes after the label is written, since the load takes its filters from the labels.
    startRefresh();
}

void KQPositonManageController::dropdownMenuDidDismiss(KQDropdownMenu&) {
    // The callback does not look at which menu closed, so both arrows go back to 0; for the one
    // that was not turned this changes nothing.
    turn(typeArrow().get(), 0, 0.1);
    turn(stateArrow().get(), 0, 0.1);
}

// --- Row actions

std::shared_ptr<KQPositionInfoModel> KQPositonManageController::recordAt(int section) const {
    // The section comes from a button's tag or an index path and may be older than the list, so
    // both ends are checked. Callers must handle nullptr.
    if (section < 0 || section >= static_cast<int>(dataArr_.size())) return nullptr;
    return dataArr_[static_cast<size_t>(section)];
}

std::optional<int> KQPositonManageController::sectionOf(const std::string& ID) const {
    for (size_t i = 0; i < dataArr_.size(); ++i)
        if (dataArr_[i]->ID == ID) return static_cast<int>(i);
    return std::nullopt;
}

void KQPositonManageController::add() {
    openForm(true, nullptr);
}

void KQPositonManageController::modify(ui::Button& sender) {
    auto record = recordAt(sender.tag());
    // The form edits a copy: the list's record stays as loaded until the next load.
    if (record) openForm(false, std::make_shared<KQPositionInfoModel>(*record));
}

void KQPositonManageController::openForm(bool isAdd, std::shared_ptr<KQPositionInfoModel> model) {
    // Made through its storyboard, so that the form's rows find their choosers' segues there.
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    auto screen = storyboard ? storyboard->instantiateViewControllerWithIdentifier(kFormScene) : nullptr;
    // The cast also gives null for a null screen, so the one check below covers a missing
    // storyboard, a missing scene and a scene of another class.
    auto form = std::dynamic_pointer_cast<KQPositionFormScreen>(screen);
    if (!form) {
        std::fprintf(stderr, "position list: the posting form is not part of this build\n");
        return;
    }
    // The form is set up before it is pushed, so the mode and the record are in place when it
    // appears. form and screen are the same object seen through two types.
    form->setIsAdd(isAdd);
    if (model) form->setModel(std::move(model));
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void KQPositonManageController::goResume(ui::Button& sender) {
    auto record = recordAt(sender.tag());
    if (!record) return;
    auto board = ui::Storyboard::storyboardWithName(KQShowsPositionResumes::kStoryboard);
    auto resumes = board ? board->instantiateInitialViewController() : nullptr;
    // A plain pointer is enough here, because resumes owns the screen until the end of the method.
    // A null screen gives a null result and ends in the check below.
    auto* shows = dynamic_cast<KQShowsPositionResumes*>(resumes.get());
    if (!shows) {
        std::fprintf(stderr, "position list: the received resumes are not part of this build\n");
        return;
    }
    shows->setID(record->ID);
    std::weak_ptr<KQPositonManageController> weak = self();
    // The callback is handed to the other screen, so it holds this list weakly and does not extend
    // its life. It copies the ID, not the section, because the list may change while the resumes
    // are open.
    shows->setNeedsRefreshData([weak, ID = record->ID](long unread) {
        if (auto screen = weak.lock()) screen->newCountChanged(ID, unread);
    });
    if (auto navigation = navigationController()) navigation->pushViewController(resumes, true);
}

void KQPositonManageController::newCountChanged(const std::string& ID, long unread) {
    // The record keeps the count as text, so 3 becomes "3". A position no longer in the list is
    // skipped; the changed row is drawn by the reload in viewWillAppear.
    if (auto section = sectionOf(ID)) dataArr_[static_cast<size_t>(*section)]->NewCount = base::text::format("%ld", unread);
}

void KQPositonManageController::changeState(ui::Button& sender) {
    auto record = recordAt(sender.tag());
    if (!record) return;
    // The direction comes from the title on the button: kCloseTitle sends kClosed, and any other
    // title sends kOpen. The choice thus follows what the user saw when tapping.
    const bool closing = sender.currentTitle() == KQWorkMangewCell::kCloseTitle;
    const std::string postStatus = closing ? KQPositionInfoModel::kClosed : KQPositionInfoModel::kOpen;
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("ID", record->ID);
    headers.emplace_back("PostStatus", postStatus);
    KQRequest request{KQService::Center, kMemberContacts, "StopOrOpenJobOffers", std::move(headers)};
    request.busyText = closing ? "正在停止招聘" : "正在开启招聘";
    // One change at a time per position: the row's button shows the answer's state once it came.
    request.oneAtATime = record->ID;
    KQBackendRequest::send(
        *this, std::move(request),
        [ID = record->ID, postStatus](KQPositonManageController& screen, const KQAnswer& answer) {
            if (answer.outcome == KQRequestOutcome::NoNetwork) return KQBackendRequest::end(answer);
            // A refusal says nothing: the row stays as it was.
            if (answer.accepted()) screen.stateChanged(ID, postStatus);
        });
}

void KQPositonManageController::stateChanged(const std::string& ID, const std::string& postStatus) {
    // The position as the list holds it now; a reload may have moved or dropped it meanwhile.
    const auto section = sectionOf(ID);
    if (!section) return;
    dataArr_[static_cast<size_t>(*section)]->PostStatus = postStatus;
    // Only this row: a position that no longer matches the state filter stays until the next load.
    if (auto table = tableView()) table->reloadRowsAtIndexPaths({{*section, 0}}, ui::TableViewRowAnimation::None);
}

void KQPositonManageController::refresh(ui::Button& sender) {
    auto record = recordAt(sender.tag());
    if (!record) return;
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("PositionManagementId", record->ID);
    KQRequest request{KQService::Center, kMemberContacts, "UpdateJobUp", std::move(headers)};
    request.busyText = "正在刷新职位";
    request.oneAtATime = record->ID;
    // Nothing in the list changes on success, so the callback needs no ID and only reports the
    // result.
    KQBackendRequest::send(*this, std::move(request), [](KQPositonManageController&, const KQAnswer& answer) {
        if (answer.accepted()) KQProgressHUD::showSuccess("刷新成功");
        // A refusal says nothing.
        if (answer.outcome == KQRequestOutcome::NoNetwork) KQBackendRequest::end(answer);
    });
}

// --- Rows

int KQPositonManageController::numberOfSectionsInTableView(ui::TableView&) {
    // One section for each position, so that the footer height can serve as the gap between them.
    return static_cast<int>(dataArr_.size());
}

int KQPositonManageController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return 1;
}

std::shared_ptr<ui::TableViewCell> KQPositonManageController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQWorkMangewCell>(
        tableView.dequeueReusableCellWithIdentifier(KQWorkMangewCell::kReuseIdentifier));
    // Covers a dequeue that gives no cell or one of another class, so the code below can use the
    // cell without checking.
    if (!cell) cell = KQWorkMangewCell::make();
    cell->separatorInset = ui::EdgeInsets{0, 0, 0, 0};
    cell->layoutMargins = {0, 0, 0, 0};
    if (auto record = recordAt(indexPath.section)) cell->setModel(record);
    const auto wire = [&](const std::shared_ptr<ui::Button>& button, void (KQPositonManageController::*method)(ui::Button&)) {
        if (!button) return;
        // The tag is how the action finds its record: the buttons in section 3 carry 3, which
        // recordAt() looks up at the tap. It is right only until the list shifts, so a change in
        // the order or number of records must be followed by a table reload.
        button->setTag(indexPath.section);
        // A reused cell still has the action added for an earlier row. Removing this target first
        // keeps one tap from running the action twice.
        button->removeTarget(this);
        button->addTarget(this, ui::ControlEventTouchUpInside, KQFormControls::action(*this, method));
    };
    wire(cell->goResumeBtn(), &KQPositonManageController::goResume);
    wire(cell->editPositonBtn(), &KQPositonManageController::modify);
    wire(cell->stateBtn(), &KQPositonManageController::changeState);
    wire(cell->refreshBtn(), &KQPositonManageController::refresh);
    return cell;
}

std::optional<double> KQPositonManageController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath&) {
    return KQWorkMangewCell::kRowHeight;
}

std::optional<double> KQPositonManageController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    // Next to nothing, so the space between two positions is practically the footer's kSectionGap
    // alone.
    return 0.01;
}

std::optional<double> KQPositonManageController::tableViewHeightForFooterInSection(ui::TableView&, int) {
    return kSectionGap;
}

void KQPositonManageController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto record = recordAt(indexPath.section);
    if (!record) return;
    auto factory = ui::Storyboard::sceneFactory(KQPositionDetailsController::kStoryboard,
                                                KQPositionDetailsController::kScene);
    // An unregistered scene gives no factory and so a null screen, which ends at the check below
    // without a push.
    auto details = std::dynamic_pointer_cast<KQPositionDetailsController>(factory ? factory() : nullptr);
    if (!details) return;
    // The preview gets a new object converted from the record, not the record itself, so it does
    // not share the list's model.
    details->setModel(std::make_shared<KQPositionDetailsModel>(record->positionDetailsModel()));
    details->setIsHiddenBottomView(true);
    if (auto navigation = navigationController()) navigation->pushViewController(details, true);
}
