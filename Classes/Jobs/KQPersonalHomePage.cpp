/*
 * Builds the screen once when the view loads, then fills it from a single answer that replaces the
 * carousel pages, the position rows and the hot tiles together. The table, collection and carousel
 * callbacks read those lists by index, so a tap checks its index against the list as it stands at
 * that moment. A refused or offline answer leaves the lists as they were. Location runs beside
 * this: the last fix stays in location_ until a nearby search needs it. Screens opened by
 * storyboard name are fetched, checked, given their input and only then pushed.
 */
#include "Classes/Jobs/KQPersonalHomePage.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Foundation/ChooseCityViewController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Kit/categories/UIApplication+Extension.h"
#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIImage+Color.h"
#include "Classes/Kit/categories/UIImage+Extension.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQLocationConverter.h"
#include "Classes/Kit/models/KQLocationUpdates.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShowsPosition.h"
#include "Classes/Kit/models/KQShowsResumeStates.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/models/KQShowsUserResume.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQADUtil.h"
#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"
#include "Classes/Kit/widgets/KQHomeCarousel.h"
#include "Classes/Kit/widgets/KQHomeTabParts.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQResumeRefresh.h"
#include "Classes/Kit/widgets/KQSingleImageCollectionViewCell.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "Classes/Kit/widgets/ShareHelper.h"
#include "platform/base/Queue.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// The header: the carousel (width / 1.8 high), then kHeaderExtra points of shortcuts, the hot
// tiles and the link to the recommended companies.
constexpr double kCarouselRatio = 1.8;
// Has to cover everything below the carousel. On a screen 360 points wide the carousel is 360 /
// 1.8 = 200 high and the header 200 + 315 = 515. Two shortcut rows, the 30-point band, the
// 95-point tiles and an 8-point rule come out of the 315, and the closing band gets the rest, so
// making one of those parts taller shrinks that band unless this value grows too.
constexpr double kHeaderExtra = 315;
constexpr double kShortcutRowHeight = KQHomeTabParts::kShortcutRowHeight;
constexpr double kHotBandHeight = 30;
constexpr double kTilesHeight = 95;

bool isVisitor() {
    return KQAccountTool::isVisitor();
}

using KQHomeTabParts::recordsAt;

}  // namespace

std::optional<std::string> KQPersonalHomePage::pageName() const {
    return kPageName;
}

void KQPersonalHomePage::registerStoryboard() {
    // The factory makes a new screen on each call. It must use make_shared, because the header,
    // the tiles and the location updates all take shared or weak pointers to this object.
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<KQPersonalHomePage>(); });
}

KQPersonalHomePage::KQPersonalHomePage() : ui::TableViewController(ui::TableViewStyle::Plain) {}

KQPersonalHomePage::~KQPersonalHomePage() = default;

// --- Loading

void KQPersonalHomePage::viewDidLoad() {
    // The order matters here. The header comes before the page setup, which finds no carousel
    // otherwise, and the bar comes before updateLocation, whose result is shown on the city
    // button. None of this could run in the constructor, where no shared_ptr owns the object yet.
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    KQSearchResultCell::registerWithTable(*table);
    buildHeader();
    // A pull runs the same getData as the first load, and the answer's handler puts the refresh
    // header back to rest.
    table->setRefreshHeader(KQHeaderRefresh::make(KQFormControls::action(*this, &KQPersonalHomePage::getData)));
    setupScrollViewAndPageContol();
    setupNaviBar();
    getData();
    updateLocation();
}

void KQPersonalHomePage::buildHeader() {
    // Taken from the screen and not from the table, so the header's size is fixed at this point
    // and doesn't follow later changes of the table's bounds.
    const double width = ui::Screen::main().bounds().width();
    const double carouselHeight = width / kCarouselRatio;
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, carouselHeight + kHeaderExtra));
    header->setAccessibilityLabel("tableHeaderView");
    header->setBackgroundColor(ui::Color::white());

    auto carousel = KQHomeCarousel::make(ui::Rect::make(0, 0, width, carouselHeight));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The carousel lives inside this screen's own views, so a strong pointer in its callback would
    // form a cycle and keep both alive. With the weak one, a tap that comes after the screen is
    // gone does nothing.
    carousel->onPageTap = [weak](int page) {
        if (auto self = std::static_pointer_cast<KQPersonalHomePage>(weak.lock())) self->imageBtnClick(page);
    };
    header->addSubview(carousel);
    // Only a weak reference is kept: the header owns the carousel as its subview, and carousel()
    // returns null once the header has been released.
    carousel_ = carousel;

    double top = carouselHeight;
    buildShortcuts(*header, top);
    // Steps over both shortcut rows, so the tiles start right below them.
    top += 2 * kShortcutRowHeight;
    buildTiles(*header, top);

    tableHeaderView_ = header;
    tableView()->setTableHeaderView(header);
}

void KQPersonalHomePage::buildShortcuts(ui::View& header, double top) {
    // The eight entries have to fit the two rows that buildHeader steps over. Each entry pairs its
    // title, name and picture with the method it runs.
    KQHomeTabParts::addShortcuts(
        header, top, this,
        {{"谁看过我", "beViewed", "shortcut_viewed", KQFormControls::action(*this, &KQPersonalHomePage::beViewed)},
         {"面试邀请", "interview", "shortcut_interview", KQFormControls::action(*this, &KQPersonalHomePage::interview)},
         {"附近职位", "nearPosition", "shortcut_nearby",
          KQFormControls::action(*this, &KQPersonalHomePage::nearPosition)},
         {"推荐职位", "recommendPosition", "shortcut_recommend",
          KQFormControls::action(*this, &KQPersonalHomePage::recommendPosition)},
         {"简历预览", "resumePreview", "shortcut_preview",
          KQFormControls::action(*this, &KQPersonalHomePage::resumePreview)},
         {"编辑简历", "resumeEdit", "shortcut_edit", KQFormControls::action(*this, &KQPersonalHomePage::resumeEdit)},
         {"刷新简历", "refreshResume", "shortcut_refresh",
          KQFormControls::action(*this, &KQPersonalHomePage::refreshResume)},
         {"分享应用", "shareApp", "shortcut_share", KQFormControls::action(*this, &KQPersonalHomePage::shareApp)}});
}

// "热门推荐" with its "更多" link, the tiles, then the band over the rows with the link to the
// recommended companies.
void KQPersonalHomePage::buildTiles(ui::View& header, double top) {
    const double width = header.bounds().width();
    KQHomeTabParts::addBand(header, ui::Rect::make(0, top, width, kHotBandHeight), "热门推荐", "更多 ›",
                            "morePopulaiPosition", this,
                            KQFormControls::action(*this, &KQPersonalHomePage::morePopulaiPosition));
    top += kHotBandHeight;

    // The screen inherits the two collection interfaces beside its view controller base, so the
    // pointer is first cast down to this class and from there up to each interface. That way the
    // compiler adjusts the address for each base.
    auto self = std::static_pointer_cast<KQPersonalHomePage>(shared_from_this());
    auto tiles = KQHomeTabParts::makeHotStrip(ui::Rect::make(0, top, width, kTilesHeight),
                                              std::static_pointer_cast<ui::CollectionViewDataSource>(self),
                                              std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    header.addSubview(tiles);
    popularRecommendCollectionView_ = tiles;
    top += kTilesHeight;

    auto rule = std::make_shared<ui::View>(ui::Rect::make(0, top, width, 8));
    rule->setBackgroundColor(ui::Color::groupTableViewBackground());
    header.addSubview(rule);
    // The closing band takes the height that remains in the header below the 8-point rule, so the
    // header ends exactly where the first row begins.
    KQHomeTabParts::addBand(header, ui::Rect::make(0, top + 8, width, header.bounds().height() - top - 8),
                            "推荐职位", "优秀企业 ›", "moreCompanies", this,
                            KQFormControls::action(*this, &KQPersonalHomePage::moreCompanies));
}

// --- The bar

void KQPersonalHomePage::setupNaviBar() {
    auto parts = KQHomeTabParts::makeBar(*tableView(), this, kSearchPlaceholder,
                                         KQFormControls::action(*this, &KQPersonalHomePage::leftClick),
                                         KQFormControls::action(*this, &KQPersonalHomePage::goSearch),
                                         KQFormControls::action(*this, &KQPersonalHomePage::rightClick));
    // The item holder is the only strong reference of the three. The bar and the city button are
    // held weakly, which is why their users test for null.
    barItem_ = parts.itemHolder;
    navBar_ = parts.bar;
    cityBtn_ = parts.city;
}

void KQPersonalHomePage::scrollViewDidScroll(ui::ScrollView& scrollView) {
    auto table = tableView();
    auto bar = navBar();
    // The hot tiles report their scrolling to this same delegate method, so the sender is compared
    // by address; without the test, a sideways swipe over the tiles would move the bar. The null
    // test covers scrolling that happens before setupNaviBar has run.
    if (&scrollView != table.get() || !bar) return;
    KQHomeTabParts::followScroll(*table, *bar);
}

void KQPersonalHomePage::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    KQHomeTabParts::willAppear(*this, animated);
}

void KQPersonalHomePage::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    KQHomeTabParts::willDisappear(*this, animated);
}

void KQPersonalHomePage::viewDidDisappear(bool animated) {
    ui::TableViewController::viewDidDisappear(animated);
    // Stops the updates once the screen is off view. The last fix in location_ is kept, so a
    // nearby search still works after the user comes back.
    locating_.stop();
}

// --- Home data

void KQPersonalHomePage::getData() {
    auto account = KQAccountTool::account();
    KQBackendRequest::send(*this,
                           {KQService::Home, "HomeContacts", "GetPersonalHomeInfo",
                            KQBackendRequest::accountHeaders(account.get())},
                           [](KQPersonalHomePage& self, const KQAnswer& answer) {
                               // Without a network there is no envelope worth reading: the
                               // progress display is taken down and the rows, tiles and pages of
                               // the last good answer stay in place.
                               if (answer.outcome == KQRequestOutcome::NoNetwork)
                                   KQProgressHUD::hideHUD();
                               else
                                   self.homeDataAnswered(answer.envelope);
                               // Runs after success, refusal and lost network alike; otherwise the
                               // pull-to-refresh header would keep spinning.
                               self.endRefreshing();
                           });
}

void KQPersonalHomePage::homeDataAnswered(const nlohmann::json& envelope) {
    // A refused answer shows its message and returns before a list is touched, so an earlier load
    // stays on screen.
    if (!KQBackendRequest::accepted(envelope)) {
        KQProgressHUD::showError(KQBackendRequest::message(envelope));
        return;
    }
    const nlohmann::json info = KQBackendRequest::lastUserInfo(envelope);
    adArr_ = recordsAt<KQHomePageAdModel>(info, "paList");
    recommendJobArr_.clear();
    // Each record is moved into its own shared object, so marking a position as read later changes
    // the one that was handed to the cell, not a copy.
    for (auto& record : recordsAt<KQSearResultModel>(info, "popList"))
        recommendJobArr_.push_back(std::make_shared<KQSearResultModel>(std::move(record)));
    hotArr_ = recordsAt<KQADModel>(info, "hotList");
    // All three lists are filled before the first view is refreshed, because the reloads ask this
    // object for counts and cells straight from them.
    if (auto pages = carousel()) KQHomeTabParts::showPages(*pages, adArr_);
    tableView()->reloadData();
    if (auto tiles = popularRecommendCollectionView()) tiles->reloadData();
    KQProgressHUD::hideHUD();
}

// Each load lays out its own pages: a load without records leaves none and stops the rotation,
// rather than keeping pages whose records are gone.
void KQPersonalHomePage::setupScrollViewAndPageContol() {
    // During viewDidLoad the list is still empty, so this starts the carousel with 0 pages; the
    // pages with records come later from homeDataAnswered.
    if (auto pages = carousel()) pages->setPageCount(static_cast<int>(adArr_.size()));
}

void KQPersonalHomePage::endRefreshing() {
    if (auto header = tableView()->refreshHeader()) header->endRefreshing();
}

int KQPersonalHomePage::kImageCount() const {
    return static_cast<int>(adArr_.size());
}

bool KQPersonalHomePage::isTimerRunning() const {
    // No carousel counts as not rotating, so this can be asked before the view is loaded.
    auto pages = carousel();
    return pages && pages->isRotating();
}

std::shared_ptr<ui::ScrollView> KQPersonalHomePage::headerScrollView() const {
    auto pages = carousel();
    return pages ? pages->headerScrollView() : nullptr;
}

std::shared_ptr<ui::PageControl> KQPersonalHomePage::pageControl() const {
    auto pages = carousel();
    return pages ? pages->pageControl() : nullptr;
}

void KQPersonalHomePage::imageBtnClick(int tag) {
    // The carousel passes on a page number, and a refresh may have shortened adArr_ since those
    // pages were laid out. With 3 records, 0 to 2 are accepted, while -1 and 3 are ignored.
    if (tag < 0 || tag >= static_cast<int>(adArr_.size())) return;
    const auto& ad = adArr_[size_t(tag)];
    KQADUtil::ADClickWithType(ad.publicType.value_or(""), ad.url.value_or(""), shared_from_this());
}

// --- Rows

int KQPersonalHomePage::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(recommendJobArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQPersonalHomePage::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQSearchResultCell>(
        tableView.dequeueReusableCellWithIdentifier(KQSearchResultCell::kReuseIdentifier, indexPath));
    // Falls back to a cell built directly when the queue gives none or one of another class, so a
    // valid cell is returned in either case.
    if (!cell) cell = KQSearchResultCell::make();
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(recommendJobArr_.size()))
        cell->setModel(recommendJobArr_[size_t(indexPath.row)]);
    return cell;
}

std::optional<double> KQPersonalHomePage::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return KQSearchResultCell::kRowHeight;
}

void KQPersonalHomePage::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(recommendJobArr_.size())) return;
    // A reference to the list's own pointer, so the read mark lands on the stored record. The mark
    // is set even if the details can't be opened afterwards.
    auto& item = recommendJobArr_[size_t(indexPath.row)];
    item->isRead = true;
    auto board = ui::Storyboard::storyboardWithName(KQShowsPosition::kStoryboard);
    auto details = board ? board->instantiateInitialViewController() : nullptr;
    // The cast of a null pointer gives null, so the one test below covers a missing storyboard, a
    // missing screen and a screen of the wrong type. The raw pointer is only a view of the object;
    // details owns it until the push.
    auto* position = dynamic_cast<KQShowsPosition*>(details.get());
    if (!position) return;
    position->setPositionManagementId(item->ID.value_or(""));
    position->setIsAdd("1");
    push(details);
}

// --- Hot tiles

int KQPersonalHomePage::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    // The list has no value until the first accepted answer, which counts as zero tiles.
    return hotArr_ ? static_cast<int>(hotArr_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> KQPersonalHomePage::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    // A lasting empty list lets both branches of the conditional name an existing vector. With a
    // temporary here, the conditional would copy the whole list for every tile drawn.
    static const std::vector<KQADModel> none;
    return KQHomeTabParts::hotCell(collectionView, indexPath, hotArr_ ? *hotArr_ : none);
}

void KQPersonalHomePage::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    if (!hotArr_ || indexPath.item() < 0 || indexPath.item() >= static_cast<int>(hotArr_->size())) return;
    const auto& tile = (*hotArr_)[size_t(indexPath.item())];
    KQADUtil::ADClickWithType(tile.LinkType.value_or(""), tile.LinkPath.value_or(""), shared_from_this());
}

// --- Actions

void KQPersonalHomePage::push(const std::shared_ptr<ui::ViewController>& screen) {
    // Outside a navigation controller the request is dropped and the screen is released.
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void KQPersonalHomePage::goSearch() {
    // Switches to the tab at index 1 instead of pushing a screen. Under a tab controller of
    // another class this does nothing.
    if (auto tabs = std::dynamic_pointer_cast<KQCustormTabBarController>(tabBarController()))
        tabs->selectedVCIndex(1);
}

void KQPersonalHomePage::leftClick() {
    auto chooser = std::make_shared<ChooseCityViewController>();
    // The chooser gets the button itself, so it works on the same control that a location update
    // writes the city to.
    chooser->setCityBtn(cityBtn());
    push(chooser);
}

namespace {

// Returns null, with a note on stderr, when the storyboard or its first screen isn't registered.
// Callers test the result, so such a shortcut simply has no effect.
std::shared_ptr<ui::ViewController> initialScreen(const char* storyboard) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    if (!screen) std::fprintf(stderr, "home: no screen \"%s\" yet\n", storyboard);
    return screen;
}

// The counterpart of initialScreen for a named scene within a storyboard, with the same null
// result and note.
std::shared_ptr<ui::ViewController> scene(const char* storyboard, const char* identifier) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    if (!screen) std::fprintf(stderr, "home: no scene \"%s\" of \"%s\" yet\n", identifier, storyboard);
    return screen;
}

}  // namespace

void KQPersonalHomePage::rightClick() {
    if (auto rewards = initialScreen("RecommendedRewardsViewController")) push(rewards);
}

void KQPersonalHomePage::beViewed() {
    auto states = scene(KQShowsResumeStates::kStoryboard, KQShowsResumeStates::kScene);
    auto* shows = dynamic_cast<KQShowsResumeStates*>(states.get());
    if (!shows) return;
    // The received views and the interviews share one scene; this index picks the page, and it is
    // set before the push so that the screen opens on it.
    shows->setInitViewIndex(KQShowsResumeStates::kBeViewed);
    push(states);
}

void KQPersonalHomePage::interview() {
    auto states = scene(KQShowsResumeStates::kStoryboard, KQShowsResumeStates::kScene);
    auto* shows = dynamic_cast<KQShowsResumeStates*>(states.get());
    if (!shows) return;
    shows->setInitViewIndex(KQShowsResumeStates::kInterviews);
    push(states);
}

void KQPersonalHomePage::nearPosition() {
    // Checked here because the search itself doesn't fail without a fix: it would go out as type
    // "2" with no coordinates.
    if (!location_) {
        KQProgressHUD::showError(kNoLocationText);
        return;
    }
    searchPositionWithSearchType("2");
}

void KQPersonalHomePage::recommendPosition() {
    searchPositionWithSearchType("1");
}

void KQPersonalHomePage::resumePreview() {
    if (isVisitor()) {
        push(nullptr);
        return;
    }
    auto preview = initialScreen(KQShowsUserResume::kStoryboard);
    auto* shows = dynamic_cast<KQShowsUserResume*>(preview.get());
    if (!shows) return;
    auto account = KQAccountTool::account();
    // A missing account leads to an empty id, so the account pointer is never read when null.
    shows->setToUserId(account ? account->UserId : std::string());
    push(preview);
}

void KQPersonalHomePage::resumeEdit() {
    if (auto editor = initialScreen("KQResumeEditController")) push(editor);
}

void KQPersonalHomePage::shareApp() {
    ShareHelper::shareAppWithViewController(shared_from_this());
}

void KQPersonalHomePage::moreCompanies() {
    if (auto companies = scene(kStoryboard, kCompaniesScene)) push(companies);
}

void KQPersonalHomePage::morePopulaiPosition() {
    // A fixed keyword with all three filters at "不限" (no limit). No desired position is needed, so
    // this skips the account request and leaves SearchType unset.
    auto criteria = std::make_shared<KQSearchPositonModel>();
    criteria->keyWord = kPopularKeyword;
    criteria->area = "不限";
    criteria->publicTime = "不限";
    criteria->jobType = "不限";
    auto results = scene("KQSearchPositionController", "KQSearchResultController");
    auto* shows = dynamic_cast<KQShowsSearchResults*>(results.get());
    if (!shows) return;
    shows->setSearchModel(criteria);
    push(results);
}

void KQPersonalHomePage::refreshResume() {
    if (isVisitor()) {
        push(nullptr);
        return;
    }
    KQResumeRefresh::refreshResume(*this);
}

// --- Shortcut searches

void KQPersonalHomePage::searchPositionWithSearchType(const std::string& type) {
    // A visitor has no stored career objective to ask for, so the search starts at once with an
    // empty keyword.
    if (isVisitor()) {
        searchPositionWithKeyWord("", type);
        return;
    }
    auto account = KQAccountTool::account();
    KQRequest request{KQService::Center, "MemberContacts", "GetCareerObjective",
                      KQBackendRequest::accountHeaders(account.get())};
    request.busyText = kSearchingText;
    // The type is captured by value, since the answer arrives after this call has returned and the
    // caller's string may be gone by then.
    KQBackendRequest::send(*this, std::move(request),
                           [type](KQPersonalHomePage& self, const KQAnswer& answer) {
                               // Only a lost network stops the search. A refusal, or an answer
                               // without a position, still goes on with an empty keyword.
                               if (answer.outcome == KQRequestOutcome::NoNetwork)
                                   return KQBackendRequest::end(answer);
                               const nlohmann::json& envelope = answer.envelope;
                               std::string keyWord;
                               // The desired position is the FIRST record's, unlike most answers.
                               auto info = envelope.find("userInfo");
                               // Each test guards the next: front() on an empty array is
                               // undefined, and a missing "userInfo" gives end(). For example,
                               // [{"Position":"会计"},{"Position":"司机"}] yields "会计", and [] leaves
                               // the keyword empty.
                               if (KQBackendRequest::accepted(envelope) && info != envelope.end() &&
                                   info->is_array() && !info->empty())
                                   keyWord = KQBackendRequest::text(info->front(), "Position");
                               self.searchPositionWithKeyWord(keyWord, type);
                           });
}

void KQPersonalHomePage::searchPositionWithKeyWord(const std::string& keyWord, const std::string& type) {
    auto criteria = std::make_shared<KQSearchPositonModel>();
    criteria->keyWord = keyWord;
    criteria->area = "不限";
    criteria->publicTime = "不限";
    criteria->jobType = "不限";
    criteria->SearchType = type;
    // Coordinates go along only for a nearby search with a known fix; a recommended search leaves
    // both fields unset even when location_ has a value.
    if (type == "2" && location_) {
        criteria->SearchTypeName = kNearestName;
        // The backend keeps BD-09, as the results' own nearby switch sends it.
        const auto bd = KQLocationConverter::transformFromGCJToBaidu(
            KQLocationConverter::transformFromWGSToGCJ(location_->coordinate));
        criteria->Latitude = KQSearchPositonModel::coordinateText(bd.latitude);
        criteria->Longitude = KQSearchPositonModel::coordinateText(bd.longitude);
    }
    auto results = scene("KQSearchPositionController", "KQSearchResultController");
    auto* shows = dynamic_cast<KQShowsSearchResults*>(results.get());
    if (!shows) return;
    shows->setSearchModel(criteria);
    push(results);
}

// --- Location

void KQPersonalHomePage::updateLocation() {
    // Cast down to this class first, because the delegate interface is a separate base that the
    // view controller pointer can't be cast to directly.
    auto self = std::static_pointer_cast<KQPersonalHomePage>(shared_from_this());
    if (!locating_.start(std::static_pointer_cast<device::LocationManagerDelegate>(self)))
        KQProgressHUD::showError(kLocatingOffText);
}

void KQPersonalHomePage::didChangeAuthorizationStatus(device::LocationManager&, device::AuthorizationStatus status) {
    // Authorization changes and failures are passed on to locating_, which started the updates and
    // keeps their state.
    locating_.didChangeAuthorizationStatus(status);
}

void KQPersonalHomePage::didFailWithError(device::LocationManager& manager, const device::LocationError& error) {
    locating_.didFailWithError(manager, error);
}

void KQPersonalHomePage::didUpdateLocations(device::LocationManager&, const std::vector<device::Location>& locations) {
    if (locations.empty()) return;
    // When several fixes arrive at once, the last one wins. An empty batch has returned above, so
    // back() is valid and an earlier fix is kept.
    location_ = locations.back();
    // The geocoder is a member, so it outlives this call while it looks up the city name.
    KQHomeTabParts::showCityOf(geocoder_, locations.back(), cityBtn_);
}
