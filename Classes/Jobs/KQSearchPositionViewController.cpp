/*
 * Runs the search tab: a table of popular names, a foldable class grid and stored searches, below
 * a header with job types and a search button. Loading builds the table, reads the history and
 * requests the classes; the table has one section until they arrive and three afterwards. The
 * search button sends shared criteria filled from the field, city and job type, a tapped name gets
 * fresh criteria, and a history row sends its stored ones. The account type, asked at each use,
 * decides between positions and resumes. Separately, a timer polls for new positions and sets a
 * badge count.
 */
#include "Classes/Jobs/KQSearchPositionViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <numbers>

#include "Classes/Foundation/ChooseCityViewController.h"
#include "Classes/Jobs/KQHotPositionTableViewCell.h"
#include "Classes/Jobs/KQSearchHeadViews.h"
#include "Classes/Jobs/KQSearchHistoryTableViewCell.h"
#include "Classes/Jobs/KQZhaopinClassificationsViewController.h"
#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/categories/UIImage+Color.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"
#include "Classes/Kit/widgets/KQRotationTimer.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Date.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

// The job types of the tab's buttons, "不限" first.
const char* const kJobTypes[] = {"不限", "全职", "兼职", "实习"};
// The two row heights together make the table header, 44 + 36 = 80 points, and the first is also
// the y at which the second row starts.
constexpr double kJobTypeRowHeight = 44;
constexpr double kEntryRowHeight = 36;

std::shared_ptr<ui::Button> smallButton(ui::View& parent, const std::string& outlet, const ui::Rect& frame,
                                        const std::string& title) {
    auto button = ui::Button::make(ui::ButtonType::Custom, frame);
    button->setAccessibilityLabel(outlet);
    button->setTitle(title);
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    parent.addSubview(button);
    return button;
}

}  // namespace

std::optional<std::string> KQSearchPositionViewController::pageName() const {
    return kPageName;
}

void KQSearchPositionViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQSearchPositionViewController>(); });
}

// With no account the answer is false, so the screen then takes the resume side of each choice
// that depends on it.
bool KQSearchPositionViewController::isPerson() {
    auto account = KQAccountTool::account();
    return account && account->UserType == "0";
}

// Makes a new object for each tapped name, so the search leaves the job type and keyword held by
// the shared criteria untouched.
std::shared_ptr<KQSearchPositonModel> KQSearchPositionViewController::criteriaForName(const std::string& name) {
    auto criteria = std::make_shared<KQSearchPositonModel>();
    criteria->keyWord = name;
    criteria->area = kAnyValue;
    criteria->publicTime = kAnyValue;
    criteria->jobType = kAnyValue;
    return criteria;
}

// Returns false, with a line on stderr and nothing pushed, when the storyboard, the scene or the
// navigation controller is missing.
bool KQSearchPositionViewController::openResults(ui::ViewController& from,
                                                 std::shared_ptr<KQSearchPositonModel> criteria, bool person) {
    auto storyboard = ui::Storyboard::storyboardWithName(person ? kStoryboard : kResumeStoryboard);
    auto results = storyboard ? storyboard->instantiateViewControllerWithIdentifier(
                                    person ? kPositionResultsScene : kResumeResultsScene)
                              : nullptr;
    auto navigation = from.navigationController();
    if (!results || !navigation) {
        std::fprintf(stderr, "search: no results screen to open\n");
        return false;
    }
    // The criteria are handed over before the push, so the screen has them by the time it is
    // shown. A screen that does not implement the interface is still pushed, only without
    // criteria.
    if (auto shows = std::dynamic_pointer_cast<KQShowsSearchResults>(results)) shows->setSearchModel(std::move(criteria));
    navigation->pushViewController(results, true);
    return true;
}

// An empty scene name stands for the storyboard's initial screen. As in openResults, a missing
// screen or navigation controller is logged and gives false.
bool KQSearchPositionViewController::pushScene(ui::ViewController& from, const std::string& storyboardName,
                                               const std::string& scene) {
    auto storyboard = ui::Storyboard::storyboardWithName(storyboardName);
    std::shared_ptr<ui::ViewController> screen;
    if (storyboard) {
        screen = scene.empty() ? storyboard->instantiateInitialViewController()
                               : storyboard->instantiateViewControllerWithIdentifier(scene);
    }
    auto navigation = from.navigationController();
    if (!screen || !navigation) {
        std::fprintf(stderr, "search: no screen \"%s\" to open\n", storyboardName.c_str());
        return false;
    }
    navigation->pushViewController(screen, true);
    return true;
}

// Asked again for each read and each clearing, so the path follows the account in use at that
// moment rather than the one at loading.
std::string KQSearchPositionViewController::searchHistoryPath() {
    return KQSearchHistory::pathForCurrentAccount();
}

KQSearchPositionViewController::KQSearchPositionViewController() = default;

KQSearchPositionViewController::~KQSearchPositionViewController() = default;

// Created on first use and then kept, so the job type buttons and the search button work on one
// and the same object. Callers may rely on it not being null.
const std::shared_ptr<KQSearchPositonModel>& KQSearchPositionViewController::searchModel() {
    if (!searchModel_) searchModel_ = std::make_shared<KQSearchPositonModel>();
    return searchModel_;
}

// --- Loading

void KQSearchPositionViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = std::make_shared<ui::View>(screen);
    root->setBackgroundColor(ui::Color::groupTableViewBackground());
    auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    // The cells and header cells dequeued by the table methods below are looked up by identifier,
    // so each identifier needs its factory registered here before the table is filled.
    registerSearchHeadViews(*table);
    table->registerClass([](const std::string& id) { return KQHotPositionTableViewCell::make(id); },
                         KQHotPositionTableViewCell::kReuseIdentifier);
    table->registerClass([](const std::string& id) { return KQZhaopinClassificationsTableViewCell::make(id); },
                         KQZhaopinClassificationsTableViewCell::kReuseIdentifier);
    table->registerClass([](const std::string& id) { return KQSearchHistoryTableViewCell::make(id); },
                         KQSearchHistoryTableViewCell::kReuseIdentifier);
    auto header = std::make_shared<ui::View>(
        ui::Rect::make(0, 0, screen.width(), kJobTypeRowHeight + kEntryRowHeight));
    header->setBackgroundColor(ui::Color::white());
    // The builder reads the width from the header's bounds, so the header must have its frame
    // before this call.
    buildHeader(*header);
    table->setTableHeaderView(header);
    table->setTableFooterView(std::make_shared<ui::View>());
    root->addSubview(table);
    tableView_ = table;
    setView(root);
}

// The job type buttons stand 50 + 6 = 56 points apart, at x = 12, 68, 124 and 180, so the last
// ends at 230. The search button is placed from the right edge: on a 320-point width it starts at
// 320 - 12 - 64 = 244, leaving a gap of 14. A wider button or a fifth type would have to fit into
// that gap.
void KQSearchPositionViewController::buildHeader(ui::View& header) {
    const double width = header.bounds().width();
    constexpr double kButtonWidth = 50;
    constexpr double kButtonHeight = 28;
    const double y = (kJobTypeRowHeight - kButtonHeight) / 2;
    for (size_t i = 0; i < std::size(kJobTypes); ++i) {
        auto button = smallButton(header, "jobTypeButton", ui::Rect::make(12 + i * (kButtonWidth + 6), y, kButtonWidth,
                                                                          kButtonHeight),
                                  kJobTypes[i]);
        button->setTitleColor(ui::Color::rgb255(102, 102, 102));
        button->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
        // The theme fill and the white title belong to the selected state, so choosing a type
        // takes no more than setSelected.
        button->setBackgroundImage(Color::imageWithColor(KQThemeColor()), ui::ControlStateSelected);
        // The background image is a plain rectangle; without clipping it would cover the rounded
        // corners.
        button->setClipsToBounds(true);
        button->layer().cornerRadius = 4;
        button->layer().borderWidth = 1;
        button->layer().borderColor = ui::Color::groupTableViewBackground();
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQSearchPositionViewController::jobTypeBtnClick));
        // Kept in the order of kJobTypes, which makes the front button "不限", the one viewDidLoad
        // selects.
        jobTypeButtons_.push_back(button);
    }
    auto search = smallButton(header, "searchButton", ui::Rect::make(width - 12 - 64, y, 64, kButtonHeight), "搜索");
    // The flexible left margin keeps the button at the right edge when the header grows wider.
    search->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    search->setTitleColor(ui::Color::white());
    search->setBackgroundColor(KQThemeColor());
    search->layer().cornerRadius = 4;
    search->addTarget(this, ui::ControlEventTouchUpInside,
                      KQFormControls::action(*this, &KQSearchPositionViewController::searchBtnClick));
    searchButton_ = search;

    auto line = std::make_shared<ui::View>(ui::Rect::make(12, kJobTypeRowHeight, width - 24, 0.5));
    line->setBackgroundColor(ui::Color::groupTableViewBackground());
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    header.addSubview(line);

    // On a 320-point width each entry is (320 - 24) / 2 = 148 points wide, the first at x = 12 and
    // the second at 160.
    const double half = (width - 24) / 2;
    auto form = KQFormControls::button(header, "searchFormEntry",
                                       ui::Rect::make(12, kJobTypeRowHeight, half, kEntryRowHeight), "高级搜索 ›",
                                       KQFormControls::action(*this, &KQSearchPositionViewController::openSearchForm));
    auto classes =
        KQFormControls::button(header, "classificationsEntry",
                               ui::Rect::make(12 + half, kJobTypeRowHeight, half, kEntryRowHeight), "全部分类 ›",
                               KQFormControls::action(*this, &KQSearchPositionViewController::openClassifications));
    // Both entries should look like links in the header, so fill, border and corners are set here
    // over whatever the shared button helper gives them.
    for (const auto& entry : {form, classes}) {
        entry->setTitleColor(KQThemeColor());
        entry->setBackgroundColor(ui::Color::clear());
        entry->layer().borderWidth = 0;
        entry->layer().cornerRadius = 0;
        entry->titleLabel()->setFont(ui::Font::systemFont(13));
    }
}

void KQSearchPositionViewController::viewDidLoad() {
    sizes_ = KQZhaopinClassificationsTableViewCell::Sizes::forWidth(ui::Screen::main().bounds().width());
    // No class is unfolded at first; -1 lies outside the indexes of the class list.
    unfolding_.selectedIndex = -1;
    // The controller must already be owned by a shared pointer when its view loads, since
    // shared_from_this throws otherwise.
    auto self = std::static_pointer_cast<KQSearchPositionViewController>(shared_from_this());
    auto table = tableView();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // The history is read before the classes are requested, so the reload that follows their
    // arrival finds both.
    readHistory();
    searchHistoryTableViewHeight_ = kHistoryRowHeight;
    loadClasses();
    // These defaults agree with the button selected just below. The search button does not set
    // either field, so they are what it sends until another job type is tapped.
    searchModel()->jobType = kAnyValue;
    searchModel()->publicTime = kAnyValue;
    if (!jobTypeButtons_.empty()) jobTypeButtons_.front()->setSelected(true);
    setupNavigationBar();
}

void KQSearchPositionViewController::setupNavigationBar() {
    auto city = KQExchangeImageTitleButton::make(ui::Rect::make(0, 0, 50, 25));
    city->setAccessibilityLabel("areaBtn");
    city->setImage(ui::Image::named("homgpage_navi_left"));
    city->setTitle(std::string(kAnyValue));
    city->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
    city->titleLabel()->setFont(ui::Font::systemFont(14));
    city->addTarget(this, ui::ControlEventTouchUpInside,
                    KQFormControls::action(*this, &KQSearchPositionViewController::areaBtnClick));
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(city));
    areaBtn_ = city;

    auto field = KQZhaopinSearchTextView::loadFromNib();
    // Without the nib the bar keeps only the city button, and searchBtnClick then searches with an
    // empty keyword.
    if (!field) return;
    field->setBounds(ui::Rect::make(0, 0, 285, 32));
    field->setTargetVC(shared_from_this());
    if (auto text = field->searchTextField()) {
        text->setPlaceholder(std::string(isPerson() ? "搜索职位" : "搜索简历"));
        text->placeholderColor = ui::Color::white();
        text->returnKeyType = ui::ReturnKeyType::Done;
    }
    if (auto count = field->postCountLabel()) count->setText("");
    // The text entered or picked stays in the field; the search button searches it.
    std::weak_ptr<KQZhaopinSearchTextView> weakField = field;
    // The field stores this block itself, so a strong capture would form a cycle and keep the
    // field alive for good.
    field->searchKeyWordBlock = [weakField](const std::string& keyword) {
        if (auto view = weakField.lock()) view->setOrigSearchText(keyword);
    };
    navigationItem().titleView = field;
    searchTextView_ = field;
}

// The answer may come after the screen is gone, so the callback holds the controller weakly and
// then does nothing. An answer without data also changes nothing: a table that never got its
// classes stays at one section.
void KQSearchPositionViewController::loadClasses() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    KQPositionClassificationsModel::requestClasses([weakSelf](std::optional<KQPositionClassificationsModel::Data> data) {
        auto self = std::static_pointer_cast<KQSearchPositionViewController>(weakSelf.lock());
        if (!self || !data) return;
        // The list is replaced and the fold state fitted to it before the reload, because row
        // counts, heights and cells are all computed from these two.
        self->data_ = std::move(data);
        // A class index the new list does not have is folded.
        self->unfolding_.fit(self->data_->jobtypeList);
        if (auto table = self->tableView()) table->reloadData();
    });
}

// Rebuilds the whole list from storage. Each entry gets its own shared object, so criteria handed
// to a results screen can outlive the list, which the next read clears.
void KQSearchPositionViewController::readHistory() {
    searchHistoryData_.clear();
    for (auto& entry : KQSearchHistory::read(searchHistoryPath()))
        searchHistoryData_.push_back(std::make_shared<KQSearchPositonModel>(std::move(entry)));
}

// --- Appearing

void KQSearchPositionViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The table runs under the tab bar; its last rows scroll out from under it.
    if (auto tabs = tabBarController(); tabs && tableView()) {
        auto inset = tableView()->contentInset();
        inset.bottom = tabs->tabBar()->frame().height();
        tableView()->setContentInset(inset);
    }
    // Read again on each appearance, since the stored history may have changed while another
    // screen was in front.
    readHistory();
    // Without data_ the table reports a single section, so the history section can be reloaded
    // only once the classes are there. Until then the entries just wait in the list.
    if (auto table = tableView(); table && data_) table->reloadSections({kHistorySection}, ui::TableViewRowAnimation::None);
    if (isPerson()) {
        auto account = KQAccountTool::account();
        // The time of this visit is kept under the user's own defaults; setupUnreadCount sends it
        // with its request as the moment of the last visit.
        const std::string now = base::dates::format(base::Date::now(), "yyyy-MM-dd HH:mm:ss");
        base::UserDefaults::suite(account->UserId)->setString(now, kLastOperateTimeKey);
    }
    // Showing the tab resets the count, whatever the account type, as the user is now looking at
    // the news it announces.
    KQUnreadMessagesCount::shareInstance().setRecruitCount("0");
}

// --- Polling

void KQSearchPositionViewController::checkNews() {
    // An account that is not a person gets a count of "0" and no new timer. A timer started
    // earlier is left in place, but its ticks end at the same check in setupUnreadCount.
    if (!isPerson()) {
        KQUnreadMessagesCount::shareInstance().setRecruitCount("0");
        return;
    }
    // The first request goes out at once, as the timer's own come only with its ticks.
    setupUnreadCount();
    // Assigning the new timer destroys the one from an earlier call, so the controller holds one
    // at a time. The common run loop mode lets it fire while a table is being dragged, too.
    pollTimer_ = std::make_unique<KQRotationTimer>(
        weak_from_this(), [this] { setupUnreadCount(); }, base::RunLoopMode::Common, kPollInterval);
}

void KQSearchPositionViewController::setupUnreadCount() {
    // Checked on each tick, because the account may have changed since the timer was started; past
    // this line the account is known to exist.
    if (!isPerson()) return;
    auto account = KQAccountTool::account();
    // A user without a stored visit sends kNeverVisited, so the header below has a value in either
    // case.
    const std::string since =
        base::UserDefaults::suite(account->UserId)->stringForKey(kLastOperateTimeKey).value_or(kNeverVisited);
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("lastOperateTimeForRecruit", since);
    // Only an accepted answer counts; a refusal leaves the badge as it is and says nothing.
    KQBackendRequest::sendAccepted<KQSearchPositionViewController>(
        *this, {KQService::Community, "CommunityContacts", "NewMessageRemind", std::move(headers)},
        [](KQSearchPositionViewController&, const nlohmann::json& envelope) {
            const nlohmann::json record = KQBackendRequest::lastUserInfo(envelope);
            // Only zero or not zero matters: a count of 7 sets "1", a count of 0 sets "0".
            const int64_t count =
                base::text::longLongValue(KQBackendRequest::text(record, "NewPositionTotalCount"));
            KQUnreadMessagesCount::shareInstance().setRecruitCount(count != 0 ? "1" : "0");
        },
        {.showRefusal = false});
}

// --- Actions

void KQSearchPositionViewController::areaBtnClick(ui::Button&) {
    // The chooser is given the city button itself, not a callback. The button's title is where the
    // chosen area lives, and searchBtnClick reads it from there.
    auto chooser = std::make_shared<ChooseCityViewController>();
    chooser->setCityBtn(areaBtn());
    if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

void KQSearchPositionViewController::jobTypeBtnClick(ui::Button& sender) {
    // A tap on the selected type is ignored, so a selection can be moved but not removed.
    if (sender.isSelected()) return;
    for (const auto& button : jobTypeButtons_) button->setSelected(false);
    sender.setSelected(true);
    // The title doubles as the stored value, so changing a text in kJobTypes also changes what is
    // searched for.
    searchModel()->jobType = sender.currentTitle().value_or("");
}

// Collects keyword and area from the controls at the moment of the tap, while the job type was
// stored when its button was tapped. The results screen is handed the shared criteria object
// itself, not a copy made here.
void KQSearchPositionViewController::searchBtnClick(ui::Button&) {
    auto field = searchTextView();
    auto text = field ? field->searchTextField() : nullptr;
    auto criteria = searchModel();
    criteria->keyWord = text ? text->text() : std::string();
    auto city = areaBtn();
    const std::string area = city ? city->currentTitle().value_or("") : std::string();
    // An empty title or a missing button counts as kAnyValue, the same text the city button starts
    // with; another title is taken as the area.
    criteria->area = area.empty() ? std::string(kAnyValue) : area;
    openResults(*this, criteria, isPerson());
}

// The tag tells which class to fold or unfold, and toggle gives back the rows to redraw. The fold
// state changes in either case, but the rows are reloaded only while the grid shows, because a
// hidden grid has no rows to name.
void KQSearchPositionViewController::positionTypeBtnClick(ui::Button& sender) {
    std::vector<ui::IndexPath> rows;
    for (int row : unfolding_.toggle(sender.tag())) rows.push_back(ui::IndexPath::forRow(row, kClassSection));
    if (auto table = tableView(); table && isShowClassifications_)
        table->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::Automatic);
}

void KQSearchPositionViewController::typeBtnClick(ui::Button& sender) {
    search(sender.currentTitle().value_or(""));
}

// Popular names and the names in the class grid both end here. Their searches take neither the job
// type nor the city chosen in the header.
void KQSearchPositionViewController::search(const std::string& name) {
    openResults(*this, criteriaForName(name), isPerson());
}

// The list is emptied before the reload, which asks for the row count again. Before the classes
// arrive only the reload is skipped; the stored history is cleared all the same.
void KQSearchPositionViewController::clearHistory() {
    searchHistoryData_.clear();
    if (auto table = tableView(); table && data_)
        table->reloadSections({kHistorySection}, ui::TableViewRowAnimation::Automatic);
    KQSearchHistory::clear(searchHistoryPath());
}

// The flag is flipped first, because the reload reads both the row count and the turn of the
// header's arrow from it.
void KQSearchPositionViewController::switchClassifications() {
    isShowClassifications_ = !isShowClassifications_;
    if (auto table = tableView()) table->reloadSections({kClassSection}, ui::TableViewRowAnimation::Automatic);
}

void KQSearchPositionViewController::openSearchForm() {
    if (isPerson()) {
        pushScene(*this, kStoryboard, kPositionFormScene);
    } else {
        pushScene(*this, kResumeStoryboard);
    }
}

void KQSearchPositionViewController::openClassifications() {
    auto screen = std::make_shared<KQZhaopinClassificationsViewController>();
    screen->setIsPerson(isPerson());
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

// Completes a loop: the popular cell measures its names and reports a height, this stores it, and
// the reload makes the table ask for the row height and the cell again. The new cell reports once
// more, and the equality test is what stops the loop there.
void KQSearchPositionViewController::setCollectionViewHeight(double height) {
    // The same height again (a new cell reporting its first layout) changes nothing.
    if (height == collectionViewHeight_) return;
    collectionViewHeight_ = height;
    if (auto table = tableView()) table->reloadSections({kHotSection}, ui::TableViewRowAnimation::Automatic);
}

// --- Table

int KQSearchPositionViewController::numberOfSectionsInTableView(ui::TableView&) {
    // The class grid and the history come in together with the first class data, so even a stored
    // history is not shown before that.
    return data_ ? 3 : 1;
}

int KQSearchPositionViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
        case kHotSection:
            return 1;
        case kClassSection:
            // A folded grid has no rows but keeps its section header, whose button opens it again.
            return isShowClassifications_ && data_
                       ? KQZhaopinClassificationsTableViewCell::rowsFor(data_->jobtypeList.size())
                       : 0;
        case kHistorySection:
            return static_cast<int>(searchHistoryData_.size());
        default:
            return 0;
    }
}

std::shared_ptr<ui::TableViewCell> KQSearchPositionViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The blocks below are stored in cells, which the table may keep for reuse, so they reach the
    // controller through a weak reference and do nothing once it is gone.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto screen = [weakSelf] { return std::static_pointer_cast<KQSearchPositionViewController>(weakSelf.lock()); };
    if (indexPath.section == kHotSection) {
        auto cell = std::dynamic_pointer_cast<KQHotPositionTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(KQHotPositionTableViewCell::kReuseIdentifier));
        if (!cell) return nullptr;
        cell->updateHeight = [screen](double height) {
            if (auto self = screen()) self->setCollectionViewHeight(height);
        };
        cell->clickItem = [screen](const std::string& name) {
            if (auto self = screen()) self->search(name);
        };
        // The blocks are in place before the names are set, so a height reported as a result
        // already has a receiver. Before the classes arrive the cell gets an empty list.
        cell->setData(data_ ? data_->popularJob : std::vector<KQPositionClassificationsModel::HotPosition>{});
        return cell;
    }
    if (indexPath.section == kClassSection) {
        auto cell = std::dynamic_pointer_cast<KQZhaopinClassificationsTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(KQZhaopinClassificationsTableViewCell::kReuseIdentifier));
        // Without class data the cell goes back unfilled; a failed cast goes back as null.
        if (!cell || !data_) return cell;
        const auto& classes = data_->jobtypeList;
        // Of the two blocks, the first folds or unfolds the tapped class and the second searches
        // for the tapped name.
        cell->showRow(indexPath.row, KQZhaopinClassificationsTableViewCell::namesOf(classes), unfolding_.selectedIndex,
                      unfolding_.subClasses(classes), sizes_, {},
                      [screen](ui::Button& button) {
                          if (auto self = screen()) self->positionTypeBtnClick(button);
                      },
                      [screen](ui::Button& button) {
                          if (auto self = screen()) self->typeBtnClick(button);
                      });
        return cell;
    }
    // The two sections above have returned by now, so whatever section is left is treated as the
    // history.
    auto cell = std::dynamic_pointer_cast<KQSearchHistoryTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(KQSearchHistoryTableViewCell::kReuseIdentifier));
    const auto row = static_cast<size_t>(indexPath.row);
    // A row beyond the list gives the cell unfilled instead of reading past the end.
    if (!cell || row >= searchHistoryData_.size()) return cell;
    cell->imgView()->setImage(ui::Image::named("search2"));
    cell->textLab()->setText(KQSearchHistoryTableViewCell::historyText(*searchHistoryData_[row]));
    return cell;
}

std::optional<double> KQSearchPositionViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
        case kHotSection:
            // A row of no height would never get its cell, which measures the names: until the
            // first measure it is one point high.
            return collectionViewHeight_ > 0 ? collectionViewHeight_ : 1;
        case kHistorySection:
            return searchHistoryTableViewHeight_;
        case kClassSection:
            // The height comes from the same fold state and sizes that showRow gets, so the space
            // of a row and its content agree. Without classes the plain height sizes_.ch is used.
            return data_ ? unfolding_.rowHeight(sizes_, data_->jobtypeList, indexPath.row) : sizes_.ch;
        default:
            return sizes_.ch;
    }
}

std::optional<double> KQSearchPositionViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

std::shared_ptr<ui::View> KQSearchPositionViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                         int section) {
    // The account type changes only the titles of the first two headers; the history's header is
    // the same for both sides.
    const bool person = isPerson();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    if (section == kHotSection) {
        auto head = std::dynamic_pointer_cast<HotClassificationsHeadView>(
            tableView.dequeueReusableCellWithIdentifier(HotClassificationsHeadView::kReuseIdentifier));
        if (!head) return nullptr;
        head->imgView()->setImage(ui::Image::named("rmzw"));
        head->textLab()->setText(person ? "热门职位" : "热门人才");
        return head->wrapped();
    }
    if (section == kClassSection) {
        auto head = std::dynamic_pointer_cast<ClassificationsHeadView>(
            tableView.dequeueReusableCellWithIdentifier(ClassificationsHeadView::kFoldingReuseIdentifier));
        if (!head) return nullptr;
        head->imgView()->setImage(ui::Image::named("zwfl"));
        head->textLab()->setText(person ? "职位分类" : "人才分类");
        // The header holds this block, so the controller is captured weakly, as for the cells.
        head->switchViewBlock = [weakSelf] {
            if (auto self = std::static_pointer_cast<KQSearchPositionViewController>(weakSelf.lock()))
                self->switchClassifications();
        };
        // An open grid turns the arrow by pi, half a turn. The identity is set explicitly for a
        // folded one, or a reused header would keep its earlier turn.
        head->jiantouImg()->setTransform(isShowClassifications_ ? ui::AffineTransform::rotation(std::numbers::pi)
                                                                : ui::AffineTransform::identity());
        return head->wrapped();
    }
    auto head = std::dynamic_pointer_cast<SearchHistoryHeadView>(
        tableView.dequeueReusableCellWithIdentifier(SearchHistoryHeadView::kReuseIdentifier));
    if (!head) return nullptr;
    head->cleanSearchHistory = [weakSelf] {
        if (auto self = std::static_pointer_cast<KQSearchPositionViewController>(weakSelf.lock())) self->clearHistory();
    };
    return head->wrapped();
}

void KQSearchPositionViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A negative row would become a huge number in this cast and fail the range test below.
    const auto row = static_cast<size_t>(indexPath.row);
    // The popular and class cells report taps through their own blocks, so a row tap there only
    // removes the highlight. The row test covers a list that has become shorter than the table
    // believes.
    if (indexPath.section != kHistorySection || row >= searchHistoryData_.size()) return;
    // The stored criteria themselves, with their stored order and coordinates.
    openResults(*this, searchHistoryData_[row], isPerson());
}

void KQSearchPositionViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    view()->endEditing(true);
}
