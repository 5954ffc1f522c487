/*
 * Runs the company's home screen: a table of popular talents under a header of banner, shortcuts
 * and hot ads. Loading builds the header and the bar first, then requests the home data and starts
 * locating. One answer fills three arrays, for the banner pages, the rows and the hot strip, and a
 * tap is resolved by its index in the same array that was drawn. Shortcuts and rows look up a
 * storyboard scene or make a screen, hand it its input and only then push it. Location results go
 * to the city button and leave the lists alone.
 */
#include "Classes/Company/KQCompanyHomePage.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Company/KQCompanyInfoEditController.h"
#include "Classes/Company/KQPopularTalentCell.h"
#include "Classes/Company/KQRefreshAllPositions.h"
#include "Classes/Foundation/ChooseCityViewController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShowsResumeManagement.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/models/KQShowsUserResume.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQADUtil.h"
#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"
#include "Classes/Kit/widgets/KQHomeCarousel.h"
#include "Classes/Kit/widgets/KQHomeTabParts.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/ShareHelper.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// The header: the banner (width / 1.8 high), then kHeaderExtra points of shortcuts, the hot ads
// and the heading of the popular talents.
constexpr double kBannerRatio = 1.8;
// Of the 315 points the hot heading, strip and rule take 30 + 95 + 8 = 133. The remaining 182 are
// shared by the two shortcut rows and the talent heading, so a change to one height here moves the
// space left for that last band.
constexpr double kHeaderExtra = 315;
constexpr double kBandHeight = 30;
constexpr double kStripHeight = 95;
constexpr double kRuleHeight = 8;

using KQHomeTabParts::recordsAt;

// Returns null, with a line on stderr, both when the storyboard is not registered and when it
// lacks the scene, so callers have to check before they push.
std::shared_ptr<ui::ViewController> scene(const char* storyboard, const char* identifier) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    if (!screen) std::fprintf(stderr, "company home: no scene \"%s\" of \"%s\" yet\n", identifier, storyboard);
    return screen;
}

// The same contract as scene(), for storyboards opened at their initial screen: null and a line on
// stderr on failure.
std::shared_ptr<ui::ViewController> initialScene(const char* storyboard) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    if (!screen) std::fprintf(stderr, "company home: no storyboard \"%s\" yet\n", storyboard);
    return screen;
}

}  // namespace

std::optional<std::string> KQCompanyHomePage::pageName() const {
    return kPageName;
}

void KQCompanyHomePage::registerStoryboard() {
    // The factory makes a new page on each call, owned by a shared_ptr from the start, which the
    // shared_from_this calls during loading depend on.
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<KQCompanyHomePage>(); });
}

KQCompanyHomePage::KQCompanyHomePage() : ui::TableViewController(ui::TableViewStyle::Plain) {}

KQCompanyHomePage::~KQCompanyHomePage() = default;

// --- Loading

void KQCompanyHomePage::viewDidLoad() {
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    // Registered before data can arrive, because the row method dequeues by this cell's
    // identifier.
    KQPopularTalentCell::registerWithTable(*table);
    buildHeader();
    table->setRefreshHeader(KQHeaderRefresh::make(KQFormControls::action(*this, &KQCompanyHomePage::getData)));
    setupNaviBar();
    // Comes after the header and bar exist: the answer is drawn into the carousel and strip, and
    // the location found later goes to the city button that setupNaviBar stores.
    getData();
    updateLocation();
}

// Stacks the parts downwards with top as the running offset. On a screen 360 points wide the
// banner is 360 / 1.8 = 200 high, the header 200 + 315 = 515, and the shortcuts start at 200.
void KQCompanyHomePage::buildHeader() {
    const double width = ui::Screen::main().bounds().width();
    const double bannerHeight = width / kBannerRatio;
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, bannerHeight + kHeaderExtra));
    header->setAccessibilityLabel("tableHeaderView");
    header->setBackgroundColor(ui::Color::white());

    auto carousel = KQHomeCarousel::make(ui::Rect::make(0, 0, width, bannerHeight));
    // The carousel sits in this screen's own header, so a strong pointer in its closure would form
    // a cycle and keep the screen alive. A tap after the screen is gone finds nothing to lock and
    // does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    carousel->onPageTap = [weak](int page) {
        if (auto self = std::static_pointer_cast<KQCompanyHomePage>(weak.lock())) self->imageBtnClick(page);
    };
    header->addSubview(carousel);
    carousel_ = carousel;

    double top = bannerHeight;
    KQHomeTabParts::addShortcuts(
        *header, top, this,
        {{"待处理简历", "pending", "shortcut_pending", KQFormControls::action(*this, &KQCompanyHomePage::pending)},
         {"面试邀请", "interview", "shortcut_interview", KQFormControls::action(*this, &KQCompanyHomePage::interview)},
         {"全部简历", "allResume", "shortcut_all_resumes",
          KQFormControls::action(*this, &KQCompanyHomePage::allResume)},
         {"一键智搜", "recommendResume", "shortcut_smart_search",
          KQFormControls::action(*this, &KQCompanyHomePage::recommendResume)},
         {"企业信息", "companyInfo", "shortcut_company", KQFormControls::action(*this, &KQCompanyHomePage::companyInfo)},
         {"职位管理", "positionManage", "shortcut_positions",
          KQFormControls::action(*this, &KQCompanyHomePage::positionManage)},
         {"刷新职位", "refreshPosition", "shortcut_refresh",
          KQFormControls::action(*this, &KQCompanyHomePage::refreshPosition)},
         {"分享应用", "shareApp", "shortcut_share", KQFormControls::action(*this, &KQCompanyHomePage::shareApp)}});
    // Two rows are reserved for the eight shortcuts above; adding enough of them to need a third
    // row means changing this factor and kHeaderExtra together.
    top += 2 * KQHomeTabParts::kShortcutRowHeight;

    auto heading = std::make_shared<ui::Label>(ui::Rect::make(12, top, 150, kBandHeight));
    heading->setText("热门推荐");
    heading->setFont(ui::Font::boldSystemFont(15));
    header->addSubview(heading);
    top += kBandHeight;
    // The strip takes this screen as both data source and delegate, hence the shared pointer. It
    // needs an object already owned by a shared_ptr, so this method cannot be called from the
    // constructor.
    auto self = std::static_pointer_cast<KQCompanyHomePage>(shared_from_this());
    auto strip = KQHomeTabParts::makeHotStrip(ui::Rect::make(0, top, width, kStripHeight),
                                              std::static_pointer_cast<ui::CollectionViewDataSource>(self),
                                              std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    header->addSubview(strip);
    popularRecommendCollectionView_ = strip;
    top += kStripHeight;

    auto rule = std::make_shared<ui::View>(ui::Rect::make(0, top, width, kRuleHeight));
    rule->setBackgroundColor(ui::Color::groupTableViewBackground());
    header->addSubview(rule);
    top += kRuleHeight;
    // The last band gets whatever height is left, so the parts always end exactly at the header's
    // lower edge.
    KQHomeTabParts::addBand(*header, ui::Rect::make(0, top, width, header->bounds().height() - top), "热门人才",
                            "更多 ›", "morePopular", this,
                            KQFormControls::action(*this, &KQCompanyHomePage::morePopular));

    tableHeaderView_ = header;
    tableView()->setTableHeaderView(header);
}

// --- The bar

void KQCompanyHomePage::setupNaviBar() {
    auto parts = KQHomeTabParts::makeBar(*tableView(), this, kSearchPlaceholder,
                                         KQFormControls::action(*this, &KQCompanyHomePage::leftClick),
                                         KQFormControls::action(*this, &KQCompanyHomePage::goSearch),
                                         KQFormControls::action(*this, &KQCompanyHomePage::rightClick));
    barItem_ = parts.itemHolder;
    navBar_ = parts.bar;
    // Kept because two later steps need the same button: leftClick hands it to the city chooser
    // and didUpdateLocations shows the found city on it.
    cityBtn_ = parts.city;
}

void KQCompanyHomePage::scrollViewDidScroll(ui::ScrollView& scrollView) {
    auto table = tableView();
    auto bar = navBar();
    // This screen is also the delegate of the hot strip, and scrolling there must not affect the
    // bar. The bar is missing until setupNaviBar has run.
    if (&scrollView != table.get() || !bar) return;
    KQHomeTabParts::followScroll(*table, *bar);
}

void KQCompanyHomePage::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    KQHomeTabParts::willAppear(*this, animated);
}

void KQCompanyHomePage::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    KQHomeTabParts::willDisappear(*this, animated);
}

void KQCompanyHomePage::viewDidDisappear(bool animated) {
    ui::TableViewController::viewDidDisappear(animated);
    // Being covered by a pushed screen ends locating as well, not just leaving for good.
    locating_.stop();
}

// --- Home data

void KQCompanyHomePage::getData() {
    // Serves the first load and the pull to refresh alike. The callback captures nothing and works
    // on the screen handed to it as self.
    auto account = KQAccountTool::account();
    KQBackendRequest::send(*this,
                           {KQService::Home, "HomeContacts", "GetCompanyHomeInfo",
                            KQBackendRequest::accountHeaders(account.get())},
                           [](KQCompanyHomePage& self, const KQAnswer& answer) {
                               // Without a network there is no envelope worth reading, so the
                               // lists keep what they showed. Other outcomes are passed on, and a
                               // refusal shows its message there.
                               if (answer.outcome != KQRequestOutcome::NoNetwork)
                                   self.homeDataAnswered(answer.envelope);
                               // Outside the condition on purpose: a pull made without a network
                               // would otherwise leave the refresh header spinning.
                               self.endRefreshing();
                           });
}

// Each answer lays out its own banner pages: one without ads leaves none and no rotation, rather
// than pages whose ads are gone turning on.
void KQCompanyHomePage::homeDataAnswered(const nlohmann::json& envelope) {
    // A refusal returns before the arrays are touched, so earlier banners, rows and ads stay
    // visible and tappable.
    if (!KQBackendRequest::accepted(envelope)) {
        KQProgressHUD::showError(KQBackendRequest::message(envelope));
        return;
    }
    const nlohmann::json info = KQBackendRequest::lastUserInfo(envelope);
    adArr_ = recordsAt<KQHomePageAdModel>(info, "paList");
    // The rows are appended one by one, so without clearing, a refresh of 10 talents would show
    // 20. Each record is held by a shared_ptr because the cell and the resume screen are given the
    // model as well.
    popularArr_.clear();
    for (auto& record : recordsAt<KQReceiveResumeModel>(info, "popList"))
        popularArr_.push_back(std::make_shared<KQReceiveResumeModel>(std::move(record)));
    hotArr_ = recordsAt<KQADModel>(info, "hotList");
    // Pages are laid out from the array that imageBtnClick indexes, so page n opens adArr_[n].
    // Replacing adArr_ without this step would let a tap open a different ad from the one shown.
    if (auto pages = carousel()) KQHomeTabParts::showPages(*pages, adArr_);
    // Row and item counts are read from the arrays, so both views must be reloaded once these have
    // been replaced.
    tableView()->reloadData();
    if (auto strip = popularRecommendCollectionView()) strip->reloadData();
}

void KQCompanyHomePage::endRefreshing() {
    // Also reached after the first load, when nothing was pulled.
    if (auto header = tableView()->refreshHeader()) header->endRefreshing();
}

// This and the next three accessors ask the carousel and fall back to 0, false or null while there
// is none.
int KQCompanyHomePage::kImageCount() const {
    auto pages = carousel();
    return pages ? pages->pageCount() : 0;
}

bool KQCompanyHomePage::isTimerRunning() const {
    auto pages = carousel();
    return pages && pages->isRotating();
}

std::shared_ptr<ui::ScrollView> KQCompanyHomePage::headerScrollView() const {
    auto pages = carousel();
    return pages ? pages->headerScrollView() : nullptr;
}

std::shared_ptr<ui::PageControl> KQCompanyHomePage::pageControl() const {
    auto pages = carousel();
    return pages ? pages->pageControl() : nullptr;
}

void KQCompanyHomePage::imageBtnClick(int tag) {
    // With 3 ads, tags 0 to 2 pass; with none, every tap is ignored. An ad lacking its type or
    // address is still passed on, with empty strings in their place.
    if (tag < 0 || tag >= static_cast<int>(adArr_.size())) return;
    const auto& ad = adArr_[size_t(tag)];
    KQADUtil::ADClickWithType(ad.publicType.value_or(""), ad.url.value_or(""), shared_from_this());
}

// --- Rows

int KQCompanyHomePage::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(popularArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQCompanyHomePage::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQPopularTalentCell>(
        tableView.dequeueReusableCellWithIdentifier(KQPopularTalentCell::kReuseIdentifier, indexPath));
    // Covers a dequeue that yields nothing or a cell of another class, since the cast gives null
    // for both.
    if (!cell) cell = std::make_shared<KQPopularTalentCell>();
    // A row outside the array gets a cell without a model instead of reading past the end.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(popularArr_.size()))
        cell->setModel(popularArr_[size_t(indexPath.row)]);
    return cell;
}

std::optional<double> KQCompanyHomePage::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return KQPopularTalentCell::kRowHeight;
}

void KQCompanyHomePage::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Done before the checks, so the highlight fades even when no resume can be opened.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(popularArr_.size())) return;
    auto details = initialScene(KQShowsUserResume::kStoryboard);
    // Casting a null pointer gives null, so the one check below covers a missing storyboard as
    // well as a screen that cannot show a resume.
    auto* shows = dynamic_cast<KQShowsUserResume*>(details.get());
    if (!shows) return;
    // Set before the push, so the screen has its model by the time it appears.
    shows->setModel(popularArr_[size_t(indexPath.row)]);
    push(details);
}

// --- Hot ads

int KQCompanyHomePage::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(hotArr_.size());
}

std::shared_ptr<ui::CollectionViewCell> KQCompanyHomePage::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    return KQHomeTabParts::hotCell(collectionView, indexPath, hotArr_);
}

void KQCompanyHomePage::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    // The same bounds rule as for the banner, but against hotArr_, whose records carry the target
    // in LinkType and LinkPath.
    if (indexPath.item() < 0 || indexPath.item() >= static_cast<int>(hotArr_.size())) return;
    const auto& ad = hotArr_[size_t(indexPath.item())];
    KQADUtil::ADClickWithType(ad.LinkType.value_or(""), ad.LinkPath.value_or(""), shared_from_this());
}

// --- Actions

void KQCompanyHomePage::push(const std::shared_ptr<ui::ViewController>& screen) {
    // Does nothing when the screen is not inside a navigation controller.
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

// Shared by the three resume shortcuts, which differ only in the index of the view to start on. It
// is set before the push; if the scene is missing or of another kind, nothing opens.
void KQCompanyHomePage::openResumeManagement(int index) {
    auto screen = scene(KQShowsResumeManagement::kStoryboard, KQShowsResumeManagement::kScene);
    auto* management = dynamic_cast<KQShowsResumeManagement*>(screen.get());
    if (!management) return;
    management->setInitViewIndex(index);
    push(screen);
}

void KQCompanyHomePage::pending() {
    openResumeManagement(KQShowsResumeManagement::kPending);
}

void KQCompanyHomePage::interview() {
    openResumeManagement(KQShowsResumeManagement::kInterviews);
}

void KQCompanyHomePage::allResume() {
    openResumeManagement(KQShowsResumeManagement::kAllResumes);
}

void KQCompanyHomePage::companyInfo() {
    // Made directly rather than looked up in a storyboard, so there is no null case to check.
    push(std::make_shared<KQCompanyInfoEditController>());
}

void KQCompanyHomePage::positionManage() {
    if (auto positions = scene("KQCompanyProfileTableViewController", "KQPositonManageController")) push(positions);
}

void KQCompanyHomePage::refreshPosition() {
    KQRefreshAllPositions::refreshPosition(shared_from_this());
}

// Shared by the smart search and the link to more talents, which differ only in the keyword. Each
// call builds new criteria, so results screens opened earlier are not affected.
void KQCompanyHomePage::openResumeResults(const std::string& keyWord) {
    auto criteria = std::make_shared<KQSearchPositonModel>();
    criteria->keyWord = keyWord;
    // The text means "no limit"; area, publication time and job type carry it so that the keyword
    // alone narrows the search.
    criteria->area = "不限";
    criteria->publicTime = "不限";
    criteria->jobType = "不限";
    auto results = scene(KQShowsSearchResults::kResumeStoryboard, KQShowsSearchResults::kResumeResultsScene);
    auto* shows = dynamic_cast<KQShowsSearchResults*>(results.get());
    if (!shows) return;
    shows->setSearchModel(criteria);
    push(results);
}

void KQCompanyHomePage::recommendResume() {
    openResumeResults(kSmartSearchKeyword);
}

void KQCompanyHomePage::morePopular() {
    openResumeResults(kPopularKeyword);
}

void KQCompanyHomePage::shareApp() {
    ShareHelper::shareAppWithViewController(shared_from_this());
}

void KQCompanyHomePage::leftClick() {
    auto chooser = std::make_shared<ChooseCityViewController>();
    chooser->setCityBtn(cityBtn());
    push(chooser);
}

void KQCompanyHomePage::goSearch() {
    // Searching switches to the tab at index 1 instead of pushing a screen. Under a tab bar
    // controller of another class, or none, the tap has no effect.
    if (auto tabs = std::dynamic_pointer_cast<KQCustormTabBarController>(tabBarController()))
        tabs->selectedVCIndex(1);
}

void KQCompanyHomePage::rightClick() {
    auto board = ui::Storyboard::storyboardWithName("RecommendedRewardsViewController");
    // Looked up without initialScene(), so a missing storyboard leaves the tap without effect and
    // without a line on stderr.
    auto rewards = board ? board->instantiateInitialViewController() : nullptr;
    if (rewards) push(rewards);
}

// --- Location: shown on the city button only.

void KQCompanyHomePage::updateLocation() {
    auto self = std::static_pointer_cast<KQCompanyHomePage>(shared_from_this());
    // This screen is the location delegate, so results come back through the three methods below.
    // A start that reports false is answered with the hint right away.
    if (!locating_.start(std::static_pointer_cast<device::LocationManagerDelegate>(self)))
        KQProgressHUD::showError(kLocatingOffText);
}

void KQCompanyHomePage::didChangeAuthorizationStatus(device::LocationManager&, device::AuthorizationStatus status) {
    // Status changes and errors are passed to locating_, which keeps the state of the search; this
    // screen only handles the positions themselves.
    locating_.didChangeAuthorizationStatus(status);
}

void KQCompanyHomePage::didFailWithError(device::LocationManager& manager, const device::LocationError& error) {
    locating_.didFailWithError(manager, error);
}

void KQCompanyHomePage::didUpdateLocations(device::LocationManager&, const std::vector<device::Location>& locations) {
    // back() on an empty vector is undefined, so an update without positions has to stop here.
    if (locations.empty()) return;
    // Location managers report positions oldest first, so the last one is the most recent.
    KQHomeTabParts::showCityOf(geocoder_, locations.back(), cityBtn_);
}
