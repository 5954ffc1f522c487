/*
 * Shows the recommended companies as a paged table and opens a company's page when its row is
 * tapped. Two helpers share the work: rows_ holds the records and makes, fills and measures the
 * cells, while pages_ handles the paging and passes each answer back through callbacks that store
 * the records in rows_ and put the total in the title. The table's data source and delegate
 * methods only forward to rows_. viewDidLoad sets up the table and attaches the pager to it before
 * it asks for the first data.
 */
#include "Classes/Jobs/KQRecommendCompanyController.h"

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQCompanyPositions.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/models/KQShowsCompany.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kRecommendInset = 12;
constexpr double kRecommendLogoSide = 50;
// Looked up in this list's own storyboard; the screen behind it has to implement KQShowsCompany,
// or a tap on a row opens nothing.
constexpr const char* kCompanyPageScene = "KQPersonSkipCompanyInfoController";

std::string countLine(const std::string& count) {
    return "共找到" + count + "个企业";
}

// The first page and the further ones are treated differently: a refused first page empties the
// list, a refused further page brings the no-more-data notice instead, and a further page that
// fails shows no notice.
KQPagePolicy recommendedCompaniesPolicy() {
    return KQPagePolicy{
        .service = KQService::Home,
        .controller = KQRecommendCompanyController::kController,
        .action = KQRecommendCompanyController::kAction,
        // Every further page asks for the companies as they stood at the first page's time.
        .style = KQPagePolicy::Style::AnchorTime,
        .anchorFromFirstPageOnly = true,
        .pageSize = KQRecommendCompanyController::kPageSize,
        .end = KQPagePolicy::End::ReachesCount,
        .firstPage = KQPagePolicy::FirstPage::BusyHud,
        .busyText = KQRecommendCompanyController::kBusyText,
        .refusedFirst = {.emptiesList = true},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData},
        .failedNextShowsNotice = false,
    };
}

}  // namespace

// --- The row

std::shared_ptr<KQRecommendCompanyCell> KQRecommendCompanyCell::make(std::string reuseIdentifier) {
    // The subviews are built at once, so a fresh cell has its labels before its first layout.
    auto cell = std::make_shared<KQRecommendCompanyCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQRecommendCompanyCell::build() {
    // The name label doubles as the mark that the cell is built. setModel calls build each time a
    // company is set, and without this check a reused cell would gain a second set of views.
    if (name()) return;
    auto& content = *contentView();
    auto logo = std::make_shared<ui::ImageView>();
    logo->setAccessibilityLabel("iconImageView");
    logo->setBackgroundColor(ui::Color::groupTableViewBackground());
    logo->layer().cornerRadius = 4;
    // Clipping is what cuts the picture to the rounded corners.
    logo->setClipsToBounds(true);
    content.addSubview(logo);
    iconImageView_ = logo;
    // Both labels start with empty frames; layoutSubviews gives them their places.
    name_ = KQFormControls::label(content, "name", {}, 16, ui::Color::black());
    positionCount_ = KQFormControls::label(content, "positionCount", {}, 13, ui::Color::darkGray());
}

void KQRecommendCompanyCell::setModel(std::shared_ptr<KQRecommendCompanyModel> model) {
    model_ = std::move(model);
    // A null company is stored, but the cell keeps showing its former texts.
    if (!model_) return;
    build();
    const KQRecommendCompanyModel& company = *model_;
    if (auto logo = iconImageView())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*logo, company.ellPath.value_or(""),
                                                        ui::ImageBox(kRecommendLogoSide, kRecommendLogoSide),
                                                        KQLoadeRemoteImage::PictureOf::Company);
    name()->setText(company.companyName.value_or(""));
    // The count is inserted as the text it arrives as: "3" gives "该公司正在招聘3个职位", and an absent
    // count leaves the number out.
    positionCount()->setText("该公司正在招聘" + company.jobCount.value_or("") + "个职位");
    setNeedsLayout();
}

void KQRecommendCompanyCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // A cell that was constructed without make has no subviews until its first company, so there
    // is nothing to place yet.
    if (!name()) return;
    const auto bounds = contentView()->bounds();
    // Centres the logo vertically: in a content view 80 high it starts at (80 - 50) / 2 = 15.
    const double top = (bounds.height() - kRecommendLogoSide) / 2;
    iconImageView()->setFrame(ui::Rect::make(kRecommendInset, top, kRecommendLogoSide, kRecommendLogoSide));
    // Both texts start at 12 + 50 + 10 = 72. The name covers top + 4 to top + 26 and the count
    // line top + 28 to top + 46, so the pair stays within the logo's height.
    const double left = kRecommendInset + kRecommendLogoSide + 10;
    name()->setFrame(ui::Rect::make(left, top + 4, bounds.width() - left - kRecommendInset, 22));
    positionCount()->setFrame(ui::Rect::make(left, top + 28, bounds.width() - left - kRecommendInset, 18));
}

// --- The list

std::optional<std::string> KQRecommendCompanyController::pageName() const {
    return kPageName;
}

void KQRecommendCompanyController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQRecommendCompanyController>(); });
}

// The callbacks given to both helpers capture this directly, so neither helper, nor a copy of its
// callbacks, may be used after the controller is gone.
KQRecommendCompanyController::KQRecommendCompanyController()
    : rows_({.reuseIdentifier = KQRecommendCompanyCell::kReuseIdentifier,
             .make = [] { return KQRecommendCompanyCell::make(); },
             .bind = [](KQRecommendCompanyCell& cell, const std::shared_ptr<KQRecommendCompanyModel>& company,
                        const ui::IndexPath&) { cell.setModel(company); },
             .rowHeight = KQRecommendCompanyCell::kRowHeight,
             .select =
                 [this](const std::shared_ptr<KQRecommendCompanyModel>& company, const ui::IndexPath&) {
                     auto navigation = navigationController();
                     auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
                     if (!navigation || !storyboard) return;
                     auto screen = storyboard->instantiateViewControllerWithIdentifier(kCompanyPageScene);
                     // The cast reaches the interface that takes the company, while the screen
                     // itself is what gets pushed. The company is set before the push, so the page
                     // has it when it appears.
                     auto page = std::dynamic_pointer_cast<KQShowsCompany>(screen);
                     if (!page) return;
                     page->setModel(company);
                     navigation->pushViewController(screen, true);
                 }}),
      pages_(recommendedCompaniesPolicy(),
             {.take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      // Puts the page's records into the same list that rows_ draws from, at the
                      // placement the pager asks for, and hands the result back to the pager.
                      return KQTakeRecords(rows_.records, userInfo, placement);
                  },
              .rowCount = [this] { return rows_.records.size(); },
              .answered =
                  [this](const nlohmann::json& envelope, bool firstPage, bool carried) {
                      // Only a first page that carried data changes the total in the title;
                      // further pages leave it as it is.
                      if (firstPage && carried)
                          KQCompanyPositions::setupNavTitleWihtPreString(
                              *this, kTitle, countLine(KQBackendRequest::text(envelope, "Count")));
                  }}) {}

void KQRecommendCompanyController::viewDidLoad() {
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    auto table = std::make_shared<ui::TableView>(root.bounds());
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The identifier must be the one rows_ was given in the constructor, as cells are requested
    // under it.
    table->registerClass([](const std::string& identifier) { return KQRecommendCompanyCell::make(identifier); },
                         KQRecommendCompanyCell::kReuseIdentifier);
    // shared_from_this needs a shared_ptr that already owns the controller, so this cannot move
    // into the constructor.
    auto self = std::static_pointer_cast<KQRecommendCompanyController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setTableFooterView(std::make_shared<ui::View>());
    root.addSubview(table);
    tableView_ = table;

    // The title reads "共找到0个企业" until the first page brings the real total.
    KQCompanyPositions::setupNavTitleWihtPreString(*this, kTitle, countLine("0"));
    // Attached before getData, so the pager knows its screen and table when the first request
    // starts.
    pages_.attach(*this, table);
    getData();
}

int KQRecommendCompanyController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // The section is ignored, because the records form a single list.
    return rows_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQRecommendCompanyController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return rows_.cellForRow(tableView, indexPath);
}

std::optional<double> KQRecommendCompanyController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath&) {
    // One fixed height serves all rows, so the index path is not needed.
    return rows_.heightForRow();
}

void KQRecommendCompanyController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    // Ends in the select callback set up in the constructor, which opens the company's page.
    rows_.didSelectRow(tableView, indexPath);
}
