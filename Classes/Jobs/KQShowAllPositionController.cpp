/*
 * Lists one company's positions in rows laid out by code. Loading the view starts the request; its
 * answer fills dataArr_, corrects the count in the title and reloads the table, which hands each
 * item to a cell. The items are shared pointers all the way, so what a cell fills in and the read
 * mark set by a tap are on the same object that the position page receives.
 */
#include "Classes/Jobs/KQShowAllPositionController.h"

#include "Classes/Jobs/KQCompanyPositions.h"
#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kAllPositionsInset = 12;
// Shown for a missing area, and written into an item that has no company type.
constexpr const char* kNotFilled = "未填写";

}  // namespace

// --- The row

std::shared_ptr<KQShowAllPositionCell> KQShowAllPositionCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQShowAllPositionCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->build();
    return cell;
}

// The name label marks a finished cell: make() and setModel() both call this, and without the
// check a second call would add another set of labels. Frames stay empty here, since
// layoutSubviews() sets them.
void KQShowAllPositionCell::build() {
    if (positionName()) return;
    auto& content = *contentView();
    positionName_ = KQFormControls::label(content, "positionName", {}, 16, ui::Color::black());
    salary_ = KQFormControls::label(content, "salary", {}, 14, ui::Color::rgb255(250, 100, 40),
                                    ui::TextAlignment::Right);
    companyName_ = KQFormControls::label(content, "companyName", {}, 13, ui::Color::darkGray());
    area_ = KQFormControls::label(content, "area", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
    aptitudes_ = KQFormControls::label(content, "aptitudes", {}, 12, ui::Color::gray());
    auto duties = KQFormControls::label(content, "responsibility", {}, 12, ui::Color::darkGray());
    duties->setNumberOfLines(2);
    responsibility_ = duties;
    auto tag = std::make_shared<ui::View>();
    tag->setAccessibilityLabel("tagView");
    tag->setBackgroundColor(ui::Color::rgb255(250, 160, 30));
    tag->layer().cornerRadius = 3;
    // Hidden until an item brings a badge text. The label is a child of this view, so it
    // disappears with it.
    tag->setHidden(true);
    content.addSubview(tag);
    tagView_ = tag;
    tagLabel_ = KQFormControls::label(*tag, "tagLabel", {}, 10, ui::Color::white(), ui::TextAlignment::Center);
}

// A null item is stored and ends the call, leaving the labels as they are. Otherwise every label
// is written, even with an empty text, because a reused cell still holds the texts of its previous
// row.
void KQShowAllPositionCell::setModel(std::shared_ptr<KQSearResultModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    build();
    KQSearResultModel& item = *model_;
    positionName()->setText(item.PostName.value_or(""));
    companyName()->setText(item.CompanyName.value_or(""));
    salary()->setText(item.FormatPayroll().value_or(""));
    const auto place = item.getArea();
    // Keeps the part before the first space: "广东 深圳" gives "广东". Without a space, find() returns
    // npos and the whole text stays.
    area()->setText(place ? place->substr(0, place->find(' ')) : std::string(kNotFilled));
    // Written into the shared item: the position page opened from this row shows the same texts.
    if (item.AcademicRequirements.value_or("").empty())
        item.AcademicRequirements = KQSearchResultCell::kAnyRequirement;
    if (item.ExperienceYear.value_or("").empty()) item.ExperienceYear = KQSearchResultCell::kAnyRequirement;
    if (item.CompanyType.value_or("").empty()) item.CompanyType = kNotFilled;
    // The three checks above guarantee that these optionals hold a value, so they can be
    // dereferenced here. Moving this line above them would break that.
    std::string requirements =
        *item.AcademicRequirements + " | " + *item.ExperienceYear + " | " + *item.CompanyType;
    const std::string distance = KQSearchResultCell::distanceText(item.distance);
    // The separator is added together with the distance, so an item without one does not end in a
    // stray " | ".
    if (!distance.empty()) requirements += " | " + distance;
    aptitudes()->setText(requirements);
    responsibility()->setText(item.JobDescription.value_or(""));
    const std::string badge = item.DisplayTag.value_or("");
    tagView()->setHidden(badge.empty());
    tagLabel()->setText(badge);
    // The badge's visibility changes the width left for the company name, so a reused cell has to
    // be laid out again.
    setNeedsLayout();
}

// The right column is 110 wide with a gap of 6 before it. For a width of 320, right is 308, the
// salary spans 198 to 308 and the position name 12 to 192. Before build() there is nothing to
// place.
void KQShowAllPositionCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!positionName()) return;
    const double width = contentView()->bounds().width();
    const double right = width - kAllPositionsInset;
    salary()->setFrame(ui::Rect::make(right - 110, 10, 110, 22));
    positionName()->setFrame(
        ui::Rect::make(kAllPositionsInset, 10, right - 110 - kAllPositionsInset - 6, 22));
    area()->setFrame(ui::Rect::make(right - 110, 34, 110, 18));
    // Where the company name must end: 192 for a width of 320. A visible badge takes 136 to 192,
    // and the 62 subtracted is its width of 56 plus a gap of 6, so the name then ends at 130 and
    // is 118 wide instead of 180.
    double companyRight = right - 110 - 6;
    if (auto tag = tagView(); tag && !tag->isHidden()) {
        tag->setFrame(ui::Rect::make(companyRight - 56, 35, 56, 16));
        tagLabel()->setFrame(tag->bounds());
        companyRight -= 62;
    }
    companyName()->setFrame(ui::Rect::make(kAllPositionsInset, 34, companyRight - kAllPositionsInset, 18));
    aptitudes()->setFrame(ui::Rect::make(kAllPositionsInset, 56, right - kAllPositionsInset, 18));
    // Two lines of text ending 116 below the top, so a lower row height would cut them off.
    responsibility()->setFrame(ui::Rect::make(kAllPositionsInset, 78, right - kAllPositionsInset, 38));
}

// --- The list

void KQShowAllPositionController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQShowAllPositionController>(); });
}

// Made on first use, so callers never get null and can fill in the company in place. The user id
// and count are read while the view loads, so they must be set before that.
const std::shared_ptr<KQRecommendCompanyModel>& KQShowAllPositionController::model() {
    if (!model_) model_ = std::make_shared<KQRecommendCompanyModel>();
    return model_;
}

void KQShowAllPositionController::viewDidLoad() {
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    auto table = std::make_shared<ui::TableView>(root.bounds());
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->registerClass([](const std::string& identifier) { return KQShowAllPositionCell::make(identifier); },
                         KQShowAllPositionCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<KQShowAllPositionController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setTableFooterView(std::make_shared<ui::View>());
    root.addSubview(table);
    tableView_ = table;
    // Without a count from the opener the second line waits for the answer.
    const auto& count = model()->jobCount;
    // A jobCount of "12" gives "共找到12个职位". It stays until an answer brings the real number, and
    // also after a failed request.
    KQCompanyPositions::setupNavTitleWihtPreString(*this, kTitle, count ? "共找到" + *count + "个职位" : "");
    loadPositions();
}

// Begin and end must use the same page name, so that the two calls describe one page view.
void KQShowAllPositionController::viewWillAppear(bool animated) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQShowAllPositionController::viewWillDisappear(bool animated) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQShowAllPositionController::loadPositions() {
    KQProgressHUD::showMessage(kBusyText);
    // A weak pointer, so a request still running does not keep a closed screen alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQCompanyPositions::request(
        model()->userId.value_or(""),
        [weak](KQCompanyPositions::Items items) {
            // Hidden before the check for the screen, because the HUD was shown through a static
            // call and must go even when the screen has closed. The failure callback does the same
            // and leaves the list unchanged.
            KQProgressHUD::hideHUD();
            auto screen = std::static_pointer_cast<KQShowAllPositionController>(weak.lock());
            if (!screen) return;
            // The new items must be in place before reloadData(), since the table takes its row
            // count from dataArr_. The title counts the items received, so three items give
            // "共找到3个职位" whatever the opener's count said.
            screen->dataArr_ = std::move(items);
            KQCompanyPositions::setupNavTitleWihtPreString(
                *screen, kTitle, "共找到" + std::to_string(screen->dataArr_.size()) + "个职位");
            if (auto table = screen->tableView()) table->reloadData();
        },
        [] { KQProgressHUD::hideHUD(); });
}

int KQShowAllPositionController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQShowAllPositionController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQShowAllPositionCell>(
        tableView.dequeueReusableCellWithIdentifier(KQShowAllPositionCell::kReuseIdentifier, indexPath));
    // The cast gives null when the table returns no cell or one of another type, and a new cell is
    // made then.
    if (!cell) cell = KQShowAllPositionCell::make();
    // A row beyond the data gets its cell without an item, so the index never runs past dataArr_.
    if (indexPath.row < static_cast<int>(dataArr_.size())) cell->setModel(dataArr_[indexPath.row]);
    return cell;
}

std::optional<double> KQShowAllPositionController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath&) {
    return KQShowAllPositionCell::kRowHeight;
}

void KQShowAllPositionController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    // Done before the range check, so the highlight goes even when the tap opens nothing.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= static_cast<int>(dataArr_.size())) return;
    const auto& item = dataArr_[indexPath.row];
    // Marks the shared item, so every holder of it sees the change. The cell's setModel() does not
    // read this flag, so the row needs no reload.
    item->isRead = true;
    KQSearchResultDetailController::open(*this, item);
}
