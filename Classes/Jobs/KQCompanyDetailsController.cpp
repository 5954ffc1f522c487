/*
 * Draws a company page as a single table: the head is the table's header view, filled from the
 * record the container hands over, and the rows are the company's positions, fetched separately by
 * company id. The record and the position list are the state the methods share. Views are held by
 * weak pointers and owned by the view tree, so an accessor gives null once its view is gone. Taps
 * on the head lead to the follow request, the web page or the map, and a tap on a row opens that
 * position.
 */
#include "Classes/Jobs/KQCompanyDetailsController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Classes/Foundation/KQShowLocationViewController.h"
#include "Classes/Jobs/KQCompanyPositions.h"
#include "Classes/Jobs/KQCompanyPostListCell.h"
#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/models/KQShowsPosition.h"
#include "Classes/Kit/widgets/KQAuthenticatedMark.h"
#include "Classes/Kit/widgets/KQCompanyFollow.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

namespace {

constexpr double kCompanyDetailsInset = 15;
constexpr double kCompanyLogoSide = 60;
// This height also centres the logo, (100 - 60) / 2 = 20 from the top, and decides where the text
// blocks begin, 100 + 12 = 112. The name, tags and follow button are placed by plain numbers, so
// they do not move when it changes.
constexpr double kCompanyBandHeight = 100;
constexpr double kSectionHeaderHeight = 40;
constexpr double kLineGap = 8;
constexpr const char* kLoadErrorText = "加载出现错误!";
constexpr const char* kFollowTitle = "+ 关注";
constexpr const char* kFollowingTitle = "已关注";
constexpr const char* kPositionsTitle = "该公司所有职位";

// Used to measure the introduction, web site and address. It has to match the size 13 given to
// those labels in buildHead, or their computed heights no longer fit the text.
ui::Font companyBodyFont() {
    return ui::Font::systemFont(13);
}

// A small bordered tag for the company's nature and size (not tappable).
std::shared_ptr<ui::Button> tagButton(ui::View& parent, const std::string& outlet) {
    auto tag = std::make_shared<ui::Button>();
    tag->setAccessibilityLabel(outlet);
    tag->titleLabel()->setFont(ui::Font::systemFont(11));
    tag->setTitleColor(ui::Color::white());
    tag->layer().borderWidth = 0.5;
    tag->layer().borderColor = ui::Color::white();
    tag->layer().cornerRadius = 3;
    // The tag is a button only for its border and title; with interaction off it takes no taps.
    tag->setUserInteractionEnabled(false);
    parent.addSubview(tag);
    return tag;
}

// A label that runs action when tapped.
void makeTappable(ui::Label& label, std::function<void()> action) {
    // Interaction has to be on for the tap to reach the label's recognizer.
    label.setUserInteractionEnabled(true);
    label.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [action = std::move(action)](ui::GestureRecognizer&) { action(); }));
}

}  // namespace

std::optional<std::string> KQCompanyDetailsController::pageName() const {
    return kPageName;
}

void KQCompanyDetailsController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQCompanyDetailsController>(); });
}

// The order matters: buildHead hangs the head on the table, so the table must exist first;
// fillHead writes into the views buildHead made; loadPositions comes last because its answer
// reloads the table.
void KQCompanyDetailsController::viewDidLoad() {
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    auto table = std::make_shared<ui::TableView>(root.bounds());
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    KQCompanyPostListCell::registerWithTable(*table);
    // The table wants shared pointers to its data source and delegate, so this screen must itself
    // be owned by a shared pointer when its view loads.
    auto self = std::static_pointer_cast<KQCompanyDetailsController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // An empty footer keeps the table from drawing separator lines for rows below the last
    // position.
    table->setTableFooterView(std::make_shared<ui::View>());
    root.addSubview(table);
    // The member is weak; from here on the root view, which received the table as a subview, keeps
    // it alive.
    tableView_ = table;
    buildHead();
    fillHead();
    loadPositions();
}

// Creates the head's views with their fixed frames and styles but without company data. The tags
// and the three text blocks get no frame here, since their sizes depend on the text that fillHead
// sets.
void KQCompanyDetailsController::buildHead() {
    const double width = view()->bounds().width();
    auto head = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kCompanyBandHeight));
    head->setAccessibilityLabel("headContentView");
    head->setBackgroundColor(ui::Color::white());
    headContentView_ = head;
    // The band's height serves as a first height; fillHead sets the header again once the text
    // blocks are measured.
    tableView()->setTableHeaderView(head);

    auto band = std::make_shared<ui::ImageView>();
    band->setAccessibilityLabel("bgImg");
    band->setBackgroundColor(KQThemeColor());
    band->setFrame(ui::Rect::make(0, 0, width, kCompanyBandHeight));
    head->addSubview(band);
    bgImg_ = band;

    auto logo = std::make_shared<ui::ImageView>();
    logo->setAccessibilityLabel("headImg");
    logo->setBackgroundColor(ui::Color::groupTableViewBackground());
    logo->layer().cornerRadius = 4;
    logo->setClipsToBounds(true);
    logo->setFrame(ui::Rect::make(kCompanyDetailsInset, (kCompanyBandHeight - kCompanyLogoSide) / 2,
                                  kCompanyLogoSide, kCompanyLogoSide));
    head->addSubview(logo);
    headImg_ = logo;

    const double textLeft = kCompanyDetailsInset + kCompanyLogoSide + 12;
    // The width leaves 90 points at the right for the follow button, which starts 80 points from
    // the edge, so a long name ends 10 points before it.
    auto name = KQFormControls::label(*head, "companyName",
                                      ui::Rect::make(textLeft, 22, width - textLeft - 90, 22), 17,
                                      ui::Color::white());
    companyName_ = name;

    auto mark = std::make_shared<ui::ImageView>(KQAuthenticatedMark::image());
    mark->setAccessibilityLabel("vIcon");
    mark->setFrame(ui::Rect::make(textLeft, 26, KQAuthenticatedMark::kSide, KQAuthenticatedMark::kSide));
    // Hidden until fillHead finds the certified tag, so a page without a record shows no mark.
    mark->setHidden(true);
    head->addSubview(mark);
    vIcon_ = mark;

    companyNature_ = tagButton(*head, "companyNature");
    companySize_ = tagButton(*head, "companySize");

    auto follow = KQFormControls::button(*head, "guanzhuBtn", ui::Rect::make(width - 80, 35, 66, 28), kFollowTitle,
                                         KQFormControls::action(*this, &KQCompanyDetailsController::guanzhuBtnClick));
    // Both titles are stored by state, so setSelected alone switches between following and not
    // following.
    follow->setTitle(kFollowingTitle, ui::ControlStateSelected);
    follow->setTitleColor(ui::Color::white());
    follow->titleLabel()->setFont(ui::Font::systemFont(13));
    follow->layer().borderWidth = 1;
    follow->layer().borderColor = ui::Color::white();
    follow->layer().cornerRadius = 4;
    follow->setBackgroundColor(ui::Color::clear());
    guanzhuBtn_ = follow;

    auto introduce = KQFormControls::label(*head, "companyIntroduce", {}, 13, ui::Color::darkGray());
    // Zero means no limit on lines, which lets the label fill the height measured in fillHead.
    introduce->setNumberOfLines(0);
    companyIntroduce_ = introduce;
    auto url = KQFormControls::label(*head, "companyUrl", {}, 13, KQThemeColor());
    makeTappable(*url, KQFormControls::action(*this, &KQCompanyDetailsController::companyUrlClick));
    companyUrl_ = url;
    auto address = KQFormControls::label(*head, "companyAddress", {}, 13, ui::Color::darkGray());
    address->setNumberOfLines(0);
    makeTappable(*address, KQFormControls::action(*this, &KQCompanyDetailsController::companyAddressClick));
    companyAddress_ = address;
}

// Copies the record into the views and then lays out what depends on text length. Missing fields
// become empty text. Without a record it returns early and the head keeps the height of the band.
void KQCompanyDetailsController::fillHead() {
    auto head = headContentView();
    if (!head || !model_) return;
    const KQPositionDetailsModel& company = *model_;
    guanzhuBtn()->setSelected(company.IsAttention);
    // The picture is requested for the logo's frame size, so the frame from buildHead must already
    // be set.
    if (auto logo = headImg())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*logo, company.Path.value_or(""),
                                                        ui::ImageBox(logo->frame().size),
                                                        KQLoadeRemoteImage::PictureOf::Company);
    // The mark depends on an exact match with kCertifiedTag; a missing or different tag hides it.
    vIcon()->setHidden(company.DisplayTag != kCertifiedTag);
    companyName()->setText(company.CompanyName.value_or(""));
    // The mark follows the name.
    if (auto name = companyName(); auto mark = vIcon()) {
        // Measured with the size 17 that buildHead gives the name label, and capped at the label's
        // width because a longer name is cut off there. A name at x 87 that measures 120.3 counts
        // as 121 and puts the mark at 87 + 121 + 6 = 214.
        const double nameWidth = std::min(name->frame().width(),
                                          std::ceil(Des::sizeWithFont(name->text(), ui::Font::systemFont(17)).width));
        mark->setFrame(ui::Rect::make(name->frame().minX() + nameWidth + 6, name->frame().minY() + 4,
                                      KQAuthenticatedMark::kSide, KQAuthenticatedMark::kSide));
    }
    companyNature()->setTitle(company.CompanyType.value_or(""));
    companySize()->setTitle(company.CompanySize.value_or(""));
    companyIntroduce()->setText(company.CompanyInformation.value_or(""));
    companyUrl()->setText(company.Website.value_or(""));
    companyAddress()->setText(company.Address.value_or(""));

    // The tags sit under the name at their titles' widths.
    const double textLeft = kCompanyDetailsInset + kCompanyLogoSide + 12;
    // The same left edge as the name: 15 + 60 + 12 = 87.
    double x = textLeft;
    for (const auto& tag : {companyNature(), companySize()}) {
        // The title is read back from the button, so the titles must be set before this loop.
        const std::string title = tag->titleForState(ui::ControlStateNormal).value_or("");
        tag->setHidden(title.empty());
        // An empty tag is hidden and takes no room, so with no company type the size tag moves to
        // the first place.
        if (title.empty()) continue;
        // The 12 extra points pad the title inside the border. With a fitted width of 30 the first
        // tag is 42 wide and the second starts at 87 + 42 + 6 = 135.
        const double tagWidth = tag->sizeThatFits({}).width + 12;
        tag->setFrame(ui::Rect::make(x, 54, tagWidth, 20));
        x += tagWidth + 6;
    }
    // The introduction, web site and address below the band, each as tall as its text.
    const double width = head->bounds().width();
    const double textWidth = width - 2 * kCompanyDetailsInset;
    // The running top edge that place advances for each block, so the order of the calls below is
    // the order on screen.
    double y = kCompanyBandHeight + 12;
    auto place = [&](ui::Label& label) {
        // At least 18 points, so an empty text still holds its line. Three texts that need no more
        // than that land at 112, 138 and 164, leave y at 190 and make the head 194 high.
        const double height =
            std::max(18.0, std::ceil(Des::sizeWithFont(label.text(), companyBodyFont(), textWidth).height));
        label.setFrame(ui::Rect::make(kCompanyDetailsInset, y, textWidth, height));
        y += height + kLineGap;
    };
    place(*companyIntroduce());
    place(*companyUrl());
    place(*companyAddress());
    head->setFrame(ui::Rect::make(0, 0, width, y + 4));
    // The table's header takes the head's height.
    if (auto table = tableView()) table->setTableHeaderView(head);
}

// Asks for the positions of the record's company; until the answer arrives the list is empty and
// the table shows only its head and section title.
void KQCompanyDetailsController::loadPositions() {
    if (!model_) return;
    // The answer can arrive after the user has left, so the callback holds the screen weakly and
    // drops the result when it is gone. A strong pointer would keep a closed screen alive until
    // the request ends.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQCompanyPositions::request(
        model_->CompanyId.value_or(""),
        [weak](KQCompanyPositions::Items items) {
            auto screen = std::static_pointer_cast<KQCompanyDetailsController>(weak.lock());
            if (!screen) return;
            // The list is replaced before the reload, because the reload asks this screen for its
            // row count and cells.
            screen->postList_ = std::move(items);
            if (auto table = screen->tableView()) table->reloadData();
        },
        nullptr);
}

void KQCompanyDetailsController::guanzhuBtnClick() {
    if (!model_) return;
    // The last argument asks for a success message. The request reads the button's selected state
    // to decide between following and unfollowing and flips it on success, so after fillHead the
    // button, not the record, tells the current state.
    KQCompanyFollow::toggle(*this, guanzhuBtn(), model_->CompanyId.value_or(""), true);
}

void KQCompanyDetailsController::companyUrlClick() {
    auto label = companyUrl();
    auto navigation = navigationController();
    if (!label || !navigation) return;
    // The address is read from the label, which fillHead filled from the record, so a company
    // without a web site gives empty text and ends in the error message below.
    const std::string address = label->text();
    // The web site is another user's text: only web pages open.
    if (!opensAsWebPage(address)) {
        KQProgressHUD::showError(kLoadErrorText);
        return;
    }
    auto web = std::make_shared<WebViewController>();
    web->setUrl(address);
    navigation->pushViewController(web, true);
}

// Decides whether the text before the first colon is a scheme. If so, the address is judged as it
// stands; otherwise it is judged in the normalized form the web page would use.
bool KQCompanyDetailsController::opensAsWebPage(const std::string& site) {
    if (site.empty()) return false;
    // A scheme is letters (then letters, digits, "+", "-", ".") before a ":" that does not start
    // a port number; without one the web page gets "http://".
    const auto colon = site.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(site[0]))) {
        const bool schemeLike = std::all_of(site.begin(), site.begin() + static_cast<long>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
        const bool port = colon + 1 < site.size() && std::isdigit(static_cast<unsigned char>(site[colon + 1]));
        if (schemeLike && !port) return ui::WebView::isWebAddress(site);
    }
    // Reached by text without a colon, by a host with a port, and by text whose beginning cannot
    // be a scheme.
    return ui::WebView::isWebAddress(WebViewController::normalizedURL(site));
}

void KQCompanyDetailsController::companyAddressClick() {
    auto navigation = navigationController();
    if (!model_ || !navigation) return;
    const KQPositionDetailsModel& company = *model_;
    // The company's own coordinates are used only when both are present; otherwise both come from
    // the second pair. Choosing the pair as a whole keeps a latitude from one source from being
    // combined with a longitude from the other.
    const bool own = company.Latitude && company.Longitude;
    const auto& latitude = own ? company.Latitude : company.mLatitude;
    const auto& longitude = own ? company.Longitude : company.mLongitude;
    auto map = std::make_shared<KQShowLocationViewController>();
    map->setPointTitle(company.CompanyName.value_or(""));
    map->setText(company.Address.value_or(""));
    map->setUserCoordinate({base::text::doubleValue(latitude.value_or("")),
                            base::text::doubleValue(longitude.value_or(""))});
    navigation->pushViewController(map, true);
}

int KQCompanyDetailsController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(postList_.size());
}

std::shared_ptr<ui::TableViewCell> KQCompanyDetailsController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQCompanyPostListCell>(
        tableView.dequeueReusableCellWithIdentifier(KQCompanyPostListCell::kReuseIdentifier, indexPath));
    // Covers a dequeue that yields nothing or a cell of another type, so the table still gets a
    // usable cell.
    if (!cell) cell = KQCompanyPostListCell::make();
    // A row beyond the list, possible if the list and the table's count differ for a moment, gets
    // a cell without new content instead of reading past the end.
    if (indexPath.row < static_cast<int>(postList_.size())) cell->setModel(postList_[indexPath.row]);
    return cell;
}

std::optional<double> KQCompanyDetailsController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath&) {
    return KQCompanyPostListCell::kRowHeight;
}

std::optional<double> KQCompanyDetailsController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return kSectionHeaderHeight;
}

std::shared_ptr<ui::View> KQCompanyDetailsController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                      int) {
    const double width = tableView.bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kSectionHeaderHeight));
    header->setAccessibilityLabel("headCell");
    header->setBackgroundColor(ui::Color::groupTableViewBackground());
    auto title = KQFormControls::label(
        *header, "headCellTitle",
        ui::Rect::make(kCompanyDetailsInset, 0, width - 2 * kCompanyDetailsInset, kSectionHeaderHeight), 14,
        ui::Color::darkGray());
    // The title stretches with the header, so it still fits if the table changes width.
    title->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    title->setText(kPositionsTitle);
    return header;
}

void KQCompanyDetailsController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    // Done before the checks, so the row does not stay highlighted when one of them returns early.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= static_cast<int>(postList_.size())) return;
    auto navigation = navigationController();
    auto storyboard = ui::Storyboard::storyboardWithName(KQShowsPosition::kStoryboard);
    if (!navigation || !storyboard) return;
    auto screen = storyboard->instantiateInitialViewController();
    // The position page is known here only through the KQShowsPosition interface. The cast also
    // gives null when no screen was created, so the one check below covers both cases.
    auto position = std::dynamic_pointer_cast<KQShowsPosition>(screen);
    if (!position) return;
    // Id and flag are set before the push, so that the page has them when its view loads.
    position->setPositionManagementId(postList_[indexPath.row]->ID.value_or(""));
    position->setIsAdd("1");
    navigation->pushViewController(screen, true);
}
