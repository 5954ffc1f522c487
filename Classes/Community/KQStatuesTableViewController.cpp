#include "Classes/Community/KQStatuesTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Community/KQComposeStatusController.h"
#include "Classes/Community/KQMessageCount.h"
#include "Classes/Community/KQNavTagsCollectionViewController.h"
#include "Classes/Community/KQTagsManageViewController.h"
#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQADView.h"
#include "Classes/Kit/widgets/KQRotationTimer.h"
#include "platform/base/Date.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

KQPagePolicy feedPagePolicy() {
    return KQPagePolicy{
        .service = KQService::Community,
        .controller = "CommunityContacts",
        .action = KQStatuesTableViewController::kPageAction,
        // A refresh asks for what came after the last refresh and puts it on top; load-more goes
        // on from the first page of the tag.
        .style = KQPagePolicy::Style::AnchorTime,
        .newRowsOwnAnchor = true,
        .pageSize = KQStatuesTableViewController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .firstPage = KQPagePolicy::FirstPage::PullHeader,
        .refusedFirst = {.notice = KQRefusalNotice::Text,
                         .endsList = true,
                         .text = KQStatuesTableViewController::kRefusedNewText},
        .refusedNext = {.notice = KQRefusalNotice::Text,
                        .endsList = true,
                        .text = KQStatuesTableViewController::kRefusedMoreText},
        .failedNextShowsNotice = false,
    };
}

// The tag id as the mask it is; 0 when it does not read as a whole number.
int64_t feedTagMask(const std::optional<std::string>& tagId) {
    return tagId ? base::text::longLongValue(*tagId) : 0;
}

}  // namespace

void KQStatuesTableViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQStatuesTableViewController>(); });
}

KQStatuesTableViewController::KQStatuesTableViewController()
    : statuses_({.detailDeletes = true}),
      pages_(
          feedPagePolicy(),
          {.fields =
               [this] {
                   return KQPagedList::ExtraFields{{}, {{"DynamicTagId", selectedTagId_.value_or("")}}};
               },
           .take = [this](const nlohmann::json& userInfo,
                          KQPagedList::Placement placement) { return statuses_.take(userInfo, placement); },
           .rowCount = [this] { return static_cast<std::size_t>(statuses_.numberOfRows()); }}) {}

KQStatuesTableViewController::~KQStatuesTableViewController() = default;

void KQStatuesTableViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setMessageButton(false);
    navigationItem().setRightBarButtonItem(Extension::itemWithTarget(
        this, [this] { goTagsManage(); }, kTagsIcon, kTagsIcon));
    setupTitleView();
    setupTableView();
    if (auto table = tableView()) statuses_.attach(*this, table);
    addAdView();
    addSendStatusButton();
}

void KQStatuesTableViewController::setMessageButton(bool newMessages) {
    const char* icon = newMessages ? kNewMessageIcon : kMessageIcon;
    navigationItem().setLeftBarButtonItem(Extension::itemWithTarget(
        this, [this] { goMSG(); }, icon, icon));
}

void KQStatuesTableViewController::setupTitleView() {
    auto board = ui::Storyboard::storyboardWithName(KQNavTagsCollectionViewController::kStoryboard);
    navTags_ = std::dynamic_pointer_cast<KQNavTagsCollectionViewController>(
        board ? board->instantiateViewControllerWithIdentifier(KQNavTagsCollectionViewController::kScene)
              : nullptr);
    if (!navTags_) return;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    navTags_->selectedTagBlock = [weakSelf](const std::string& tagId) {
        if (auto self = std::static_pointer_cast<KQStatuesTableViewController>(weakSelf.lock()))
            self->selectTag(tagId);
    };
    auto strip = navTags_->view();
    strip->setFrame(ui::Rect::make(0, 0, ui::Screen::main().bounds().width() - 88, 44));
    navigationItem().titleView = strip;
}

void KQStatuesTableViewController::setupTableView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect::make(0, 0, screen.width(), screen.height() - 49 - 44 - 20), ui::TableViewStyle::Plain);
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    auto self = std::static_pointer_cast<KQStatuesTableViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(table);
    tableView_ = table;
    pages_.attach(*this, table);
}

void KQStatuesTableViewController::addAdView() {
    auto table = tableView();
    if (!table) return;
    table->setTableHeaderView(nullptr);
    // The banner of an earlier tag stops answering into this list.
    adView_ = KQADView::newKQADView();
    const double width = ui::Screen::main().bounds().width();
    const double height = KQADView::heightWithWidth(width);
    std::weak_ptr<ui::TableView> weakTable = table;
    std::weak_ptr<KQADView> weakBanner = adView_;
    adView_->adWithType(
        kAdType, selectedTagId_.value_or(""),
        [weakTable, weakBanner, width, height] {
            auto shown = weakTable.lock();
            auto banner = weakBanner.lock();
            if (!shown || !banner) return;
            banner->setFrame(ui::Rect::make(0, 0, width, height));
            shown->setTableHeaderView(banner);
        },
        [weakTable, weakBanner] {
            auto shown = weakTable.lock();
            if (shown && shown->tableHeaderView() == weakBanner.lock()) shown->setTableHeaderView(nullptr);
        });
}

void KQStatuesTableViewController::addSendStatusButton() {
    auto button = std::make_shared<ui::Button>();
    button->setAccessibilityLabel("sendStatusButton");
    auto image = ui::Image::named(kComposeIcon);
    button->setImage(image);
    const ui::Size size = image ? image->size() : ui::Size{50, 50};
    const ui::Rect bounds = view()->bounds();
    button->setFrame(ui::Rect::make(bounds.width() - size.width, bounds.height() - 100 - size.height,
                                    size.width, size.height));
    button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin);
    button->addTarget(this, ui::ControlEventTouchUpInside, [this](ui::Control&) { goAddStatus(); });
    view()->addSubview(button);
    sendStatusButton_ = button;
}

void KQStatuesTableViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The poll that viewDidAppear sends counts from now.
    if (auto account = KQAccountTool::account()) {
        const std::string now = base::dates::format(base::Date::now(), "yyyy-MM-dd HH:mm:ss");
        base::UserDefaults::suite(account->UserId)->setString(now, kLastOperateTimeKey);
    }
}

void KQStatuesTableViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    setupUnreadCount();
}

// --- Paging by tag

void KQStatuesTableViewController::selectTag(const std::string& tagId) {
    if (selectedTagId_ == tagId) return;
    selectedTagId_ = tagId;
    statuses_.clear();
    if (auto table = tableView()) table->reloadData();
    // Answers for the tag before are dropped from here on.
    pages_.reset();
    addAdView();
}

void KQStatuesTableViewController::tagsSaved(const std::vector<KQStatusTagModel>& tags, int64_t mask) {
    if (!navTags_) return;
    if ((feedTagMask(selectedTagId_) & mask) == 0 && !tags.empty()) {
        navTags_->selectedTagId = tags.front().TagId;
        if (navTags_->selectedTagBlock) navTags_->selectedTagBlock(navTags_->selectedTagId);
    }
    navTags_->data = tags;
    if (auto strip = navTags_->collectionView()) strip->reloadData();
}

// --- Unread poll

void KQStatuesTableViewController::checkNews() {
    setupUnreadCount();
    pollTimer_ = std::make_unique<KQRotationTimer>(
        weak_from_this(), [this] { setupUnreadCount(); }, base::RunLoopMode::Common, kPollInterval);
}

void KQStatuesTableViewController::setupUnreadCount() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    KQMessageCount::request([weakSelf](const KQMessageCount& counts) {
        if (auto self = std::static_pointer_cast<KQStatuesTableViewController>(weakSelf.lock()))
            self->setMessageButton(counts.newTotalCount != 0);
        KQUnreadMessagesCount::shareInstance().setDynamicCount(counts.feedCount());
    });
}

// --- Actions

void KQStatuesTableViewController::pushScene(const std::string& storyboard, const std::string& scene) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(scene) : nullptr;
    auto navigation = navigationController();
    if (!screen || !navigation) {
        std::fprintf(stderr, "feed: no screen \"%s\" to open\n", scene.c_str());
        return;
    }
    navigation->pushViewController(screen, true);
}

void KQStatuesTableViewController::goMSG() {
    pushScene(kMessagesStoryboard, kMessagesScene);
}

void KQStatuesTableViewController::goTagsManage() {
    auto board = ui::Storyboard::storyboardWithName(KQTagsManageViewController::kStoryboard);
    auto manage = std::dynamic_pointer_cast<KQTagsManageViewController>(
        board ? board->instantiateViewControllerWithIdentifier(KQTagsManageViewController::kScene) : nullptr);
    auto navigation = navigationController();
    if (!manage || !navigation) return;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    manage->saveSuccessBlock = [weakSelf](const std::vector<KQStatusTagModel>& tags, int64_t mask) {
        if (auto self = std::static_pointer_cast<KQStatuesTableViewController>(weakSelf.lock()))
            self->tagsSaved(tags, mask);
    };
    navigation->pushViewController(manage, true);
}

void KQStatuesTableViewController::goAddStatus() {
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<KQComposeStatusController>(), true);
}

// --- Table

int KQStatuesTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return statuses_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQStatuesTableViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return statuses_.cellForRow(tableView, indexPath);
}

std::optional<double> KQStatuesTableViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return statuses_.heightForRow(indexPath);
}

void KQStatuesTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    statuses_.didSelectRow(tableView, indexPath);
}

void KQStatuesTableViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    statuses_.willBeginDragging();
}
