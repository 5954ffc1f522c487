/*
 * Presents one company to a job seeker: a header with contact lines and three buttons, above a
 * single table row holding the introduction. The controller keeps a shared company record, which
 * fill() copies into the header labels and the table callbacks pass to the cell. setModel works
 * before or after the view is loaded, because it loads the view itself and viewDidLoad fills from
 * whatever record is present. The cell's measuring and its layout use the same text, font size and
 * inset, and must stay in step for the text to fit its row. The buttons lead on to following, a
 * map page and the list of the company's positions.
 */
#include "Classes/Jobs/KQPersonSkipCompanyInfoController.h"

#include <algorithm>
#include <cmath>

#include "Classes/Foundation/KQShowLocationViewController.h"
#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQCompanyFollow.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Text.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kCompanyPageInset = 15;
// Used both to create the label and to measure its text; if the two sizes differed, the row height
// would no longer suit the text.
constexpr double kIntroFontSize = 14;
constexpr const char* kAllPositionsScene = "KQShowAllPositionController";

// Takes the next row of the form, 12 points taller than the font size: 18 gives 30 and 14 gives
// 26. Sizes above 15 are drawn in black as a heading, smaller ones in dark gray.
std::shared_ptr<ui::Label> line(ui::View& parent, KQFormRows& rows, const std::string& outlet, double fontSize) {
    auto label = KQFormControls::label(parent, outlet, rows.next(fontSize + 12), fontSize,
                                       fontSize > 15 ? ui::Color::black() : ui::Color::darkGray());
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    return label;
}

}  // namespace

// --- The introduction row

std::shared_ptr<KQPersonSkipCompanyInfoCell> KQPersonSkipCompanyInfoCell::make(std::string reuseIdentifier) {
    auto cell =
        std::make_shared<KQPersonSkipCompanyInfoCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQPersonSkipCompanyInfoCell::build() {
    // Both make() and setModel() call this, so a label that already exists ends it early and no
    // second one is added. It also covers a cell constructed without make().
    if (companyIntroInfo()) return;
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto label = KQFormControls::label(*contentView(), "companyIntroInfo", {}, kIntroFontSize, ui::Color::darkGray());
    label->setNumberOfLines(0);
    companyIntroInfo_ = label;
}

// Used for both display and measuring, so the row height comes out for the same text the label
// shows, whether or not the record has been rewritten yet.
std::string KQPersonSkipCompanyInfoCell::introText(const KQRecommendCompanyModel& model) {
    const std::string text = model.companyInformation.value_or("");
    return text.empty() ? std::string(kNoIntroduction) : Des::addNewLine(text);
}

void KQPersonSkipCompanyInfoCell::setModel(KQRecommendCompanyModel& model) {
    build();
    // The caller's record is changed, not a copy: an empty introduction is stored as "暂无介绍" from
    // here on, and other users of the record see that text.
    model.companyInformation = introText(model);
    companyIntroInfo()->setText(*model.companyInformation);
    setNeedsLayout();
}

// The inset is taken off the width on both sides before measuring and added to the height twice
// afterwards. At width 375 the text wraps at 345, and a measured 50.2 gives 51 + 30 = 81. Rounding
// up keeps the label from ending a fraction short of its last line.
double KQPersonSkipCompanyInfoCell::heightFor(const KQRecommendCompanyModel& model, double width) {
    const double textHeight = Des::sizeWithFont(introText(model), ui::Font::systemFont(kIntroFontSize),
                                                width - 2 * kCompanyPageInset)
                                  .height;
    return std::ceil(textHeight) + 2 * kCompanyPageInset;
}

void KQPersonSkipCompanyInfoCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (auto label = companyIntroInfo()) {
        const auto bounds = contentView()->bounds();
        label->setFrame(ui::Rect::make(kCompanyPageInset, kCompanyPageInset,
                                       bounds.width() - 2 * kCompanyPageInset,
                                       std::max(0.0, bounds.height() - 2 * kCompanyPageInset)));
    }
}

// --- The page

void KQPersonSkipCompanyInfoController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQPersonSkipCompanyInfoController>(); });
}

void KQPersonSkipCompanyInfoController::viewDidLoad() {
    setTitle("公司简介");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    auto table = std::make_shared<ui::TableView>(root.bounds());
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->registerClass([](const std::string& identifier) { return KQPersonSkipCompanyInfoCell::make(identifier); },
                         KQPersonSkipCompanyInfoCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<KQPersonSkipCompanyInfoController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setTableFooterView(std::make_shared<ui::View>());
    root.addSubview(table);
    // The member is a weak pointer, so the root view is what keeps the table alive. It has to be
    // set before buildHead(), which reaches the table through tableView().
    tableView_ = table;
    buildHead();
    // Shows a record that was set before the view was loaded; without one, fill() returns at once.
    fill();
}

void KQPersonSkipCompanyInfoController::viewWillAppear(bool animated) {
    // The same page name must be passed here and in viewWillDisappear, since the pair marks the
    // start and end of one page visit.
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQPersonSkipCompanyInfoController::viewWillDisappear(bool animated) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQPersonSkipCompanyInfoController::buildHead() {
    const double width = view()->bounds().width();
    // The head starts with no height because that depends on the rows laid out below; its real
    // frame is set at the end, before the table receives it as header.
    auto head = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, 0));
    head->setAccessibilityLabel("headView");
    KQFormRows rows(*head, 16, 4);
    name_ = line(*head, rows, "name", 18);
    rows.skip(6);
    phone_ = line(*head, rows, "phone", 14);
    email_ = line(*head, rows, "email", 14);
    webSite_ = line(*head, rows, "webSite", 14);
    address_ = line(*head, rows, "address", 14);
    rows.skip(8);

    // Follow, the map and the company's positions side by side.
    const auto row = rows.next(32);
    const double gap = 10;
    // Three equal buttons with two gaps: a row 320 wide gives (320 - 20) / 3 = 100, with the
    // buttons starting 0, 110 and 220 from its left edge.
    const double buttonWidth = (row.width() - 2 * gap) / 3;
    auto styled = [](ui::Button& button) {
        button.setTitleColor(KQThemeColor());
        button.titleLabel()->setFont(ui::Font::systemFont(14));
        button.layer().borderWidth = 1;
        button.layer().borderColor = KQThemeColor();
        button.layer().cornerRadius = 4;
        button.setBackgroundColor(ui::Color::clear());
    };
    // Created without an action and wired separately below, as attention() takes the tapped
    // button, while the other two buttons' methods take no argument.
    auto follow = KQFormControls::button(*head, "attentionBtn",
                                         ui::Rect::make(row.minX(), row.minY(), buttonWidth, row.height()), "+ 关注",
                                         nullptr);
    follow->setTitle("已关注", ui::ControlStateSelected);
    follow->addTarget(this, ui::ControlEventTouchUpInside,
                      KQFormControls::action(*this, &KQPersonSkipCompanyInfoController::attention));
    styled(*follow);
    attentionBtn_ = follow;
    styled(*KQFormControls::button(*head, "showOnMapView",
                                   ui::Rect::make(row.minX() + buttonWidth + gap, row.minY(), buttonWidth, row.height()),
                                   "查看地图", KQFormControls::action(*this, &KQPersonSkipCompanyInfoController::showOnMapView)));
    styled(*KQFormControls::button(
        *head, "pushToCheckAllPosition",
        ui::Rect::make(row.minX() + 2 * (buttonWidth + gap), row.minY(), buttonWidth, row.height()), "所有职位",
        KQFormControls::action(*this, &KQPersonSkipCompanyInfoController::pushToCheckAllPosition)));
    rows.skip(6);
    auto band = std::make_shared<ui::View>(ui::Rect::make(0, rows.y(), width, 8));
    band->setBackgroundColor(ui::Color::groupTableViewBackground());
    head->addSubview(band);
    head->setFrame(ui::Rect::make(0, 0, width, rows.y() + 8));
    tableView()->setTableHeaderView(head);
}

void KQPersonSkipCompanyInfoController::setModel(std::shared_ptr<KQRecommendCompanyModel> model) {
    // The record is stored before the view is touched, so a first load triggered by view() already
    // finds it. The reload is needed because the row's text and its height both depend on the
    // record.
    model_ = std::move(model);
    (void)view();
    if (auto table = tableView()) table->reloadData();
    fill();
}

void KQPersonSkipCompanyInfoController::fill() {
    auto nameLabel = name();
    // The name label stands for the whole header: while it is missing the other labels may be too,
    // and they are used below without a check of their own.
    if (!model_ || !nameLabel) return;
    const KQRecommendCompanyModel& company = *model_;
    nameLabel->setText(company.companyName.value_or(""));
    phone()->setText("电话：" + company.tel.value_or(""));
    email()->setText("邮箱：" + company.email.value_or(""));
    webSite()->setText("网站：" + company.website.value_or(""));
    address()->setText("地址：" + company.address.value_or(""));
}

void KQPersonSkipCompanyInfoController::attention(ui::Button& sender) {
    if (!model_) return;
    // The follow helper is given a shared pointer, obtained from the button itself, so the sender
    // must be owned by a shared_ptr.
    auto button = std::static_pointer_cast<ui::Button>(sender.shared_from_this());
    KQCompanyFollow::toggle(*this, button, model_->userId.value_or(""), false);
}

void KQPersonSkipCompanyInfoController::showOnMapView() {
    auto navigation = navigationController();
    // Without a record there is no place to show, and without a navigation controller nowhere to
    // push the map.
    if (!model_ || !navigation) return;
    const KQRecommendCompanyModel& company = *model_;
    auto map = std::make_shared<KQShowLocationViewController>();
    map->setPointTitle(company.companyName.value_or(""));
    map->setText(company.address.value_or(""));
    // The record holds its coordinates as text, so they are parsed here, latitude first. All
    // values are set before the push, so the map page has them when it appears.
    map->setUserCoordinate({base::text::doubleValue(company.Latitude.value_or("")),
                            base::text::doubleValue(company.Longitude.value_or(""))});
    navigation->pushViewController(map, true);
}

void KQPersonSkipCompanyInfoController::pushToCheckAllPosition() {
    auto navigation = navigationController();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    if (!navigation || !storyboard) return;
    auto screen = storyboard->instantiateViewControllerWithIdentifier(kAllPositionsScene);
    // The scene is reached by name and through the KQShowsCompany interface, so this page needs no
    // knowledge of its class. The cast of a null screen is null as well, so the one check below
    // covers both a missing scene and one that cannot take a company.
    auto positions = std::dynamic_pointer_cast<KQShowsCompany>(screen);
    if (!positions) return;
    // Passes on the same shared record rather than a copy, including an introduction the cell has
    // already rewritten.
    positions->setModel(model_);
    navigation->pushViewController(screen, true);
}

int KQPersonSkipCompanyInfoController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // The row exists even before a record is set; its cell is then left unfilled and gets the
    // fixed height of 44.
    return 1;
}

std::shared_ptr<ui::TableViewCell> KQPersonSkipCompanyInfoController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQPersonSkipCompanyInfoCell>(
        tableView.dequeueReusableCellWithIdentifier(KQPersonSkipCompanyInfoCell::kReuseIdentifier, indexPath));
    // Covers a dequeue that returns nothing or a cell of another class, since the cast yields null
    // for both.
    if (!cell) cell = KQPersonSkipCompanyInfoCell::make();
    if (model_) cell->setModel(*model_);
    return cell;
}

std::optional<double> KQPersonSkipCompanyInfoController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                                          const ui::IndexPath&) {
    if (!model_) return 44.0;
    // Measured at the table's current width, so the result holds for that width only and a
    // narrower table needs a new measurement.
    return KQPersonSkipCompanyInfoCell::heightFor(*model_, tableView.bounds().width());
}
