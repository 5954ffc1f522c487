/*
 * Shows one public-service account and carries out its follow, unfollow and enter buttons. The
 * header and title come from setServiceProfile; the rows are ready-made cells, built from the
 * stored profile on first use and kept until resetCellCollections drops them. The table methods
 * index into those kept rows. A follow or unfollow goes through changeFollowing to the library,
 * and its answer returns over the main queue to followingChanged, which marks the profile and then
 * either rebuilds the screen or leaves it.
 */
#include "im/kit/services/VXPublicServiceProfileViewController.h"

#include <algorithm>

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXPublicServiceChatViewController.h"
#include "im/kit/services/VXPublicServiceProfileActionCell.h"
#include "im/kit/services/VXPublicServiceProfileOwnerCell.h"
#include "im/kit/services/VXPublicServiceProfilePlainCell.h"
#include "im/kit/services/VXPublicServiceProfileRcvdMsgCell.h"
#include "im/kit/services/VXPublicServiceProfileTelCell.h"
#include "im/kit/services/VXPublicServiceProfileUrlCell.h"
#include "platform/base/Queue.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WebView.h"

using Screen = VXPublicServiceProfileViewController;

VXPublicServiceProfileViewController::VXPublicServiceProfileViewController()
    : ui::TableViewController(ui::TableViewStyle::Plain) {}

void VXPublicServiceProfileViewController::loadView() {
    ui::TableViewController::loadView();
    auto table = tableView();
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
}

// The reload asks for the kept cells again and does not rebuild them. The background set here
// replaces the one from loadView.
void VXPublicServiceProfileViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    auto table = tableView();
    table->reloadData();
    table->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    table->setTableFooterView(std::make_shared<ui::View>());
}

// The rows are left alone: once they are built, a new profile also needs resetCellCollections and
// a reload, or the table goes on showing rows of the former one. A null profile gives an empty
// title, an empty name and the placeholder portrait.
void VXPublicServiceProfileViewController::setServiceProfile(
    std::shared_ptr<VXPublicServiceProfile> profile) {
    serviceProfile_ = std::move(profile);
    tableView()->setTableHeaderView(getTableViewHeader());
    setTitle(serviceProfile_ ? serviceProfile_->name.value_or("") : std::string());
}

// Each call makes new views and points headerPortrait_, nameLabel_ and numberLabel_ at them, so a
// pointer taken before the call refers to a header that is no longer the current one.
std::shared_ptr<ui::View> VXPublicServiceProfileViewController::getTableViewHeader() {
    const double width = view()->bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(ui::Color::white());

    headerPortrait_ = std::make_shared<ui::ImageView>(ui::Rect::make(16, 16, 60, 60));
    headerPortrait_->setClipsToBounds(true);
    // Half of the 60-point side makes a circle, and the clipping set above cuts the picture to it.
    if (portraitStyle == 0 || portraitStyle == 1) headerPortrait_->layer().cornerRadius = 30;
    const auto placeholder = VXKitImage("default_portrait");
    const std::string portrait = serviceProfile_ ? serviceProfile_->portraitUrl.value_or("") : "";
    if (portrait.empty())
        headerPortrait_->setImage(placeholder);
    else
        ui::ImageLoader::shared().setImageWithURL(*headerPortrait_, portrait,
                                                  ui::ImageBox(headerPortrait_->frame().size), placeholder);
    header->addSubview(headerPortrait_);

    const double nameHeight = ui::Font::headline().lineHeight();
    // The label's bottom stays at y 46, the middle of the portrait (16 + 60 / 2), whatever the
    // line height: a height of 20 puts its top at 26. The number label starts 5 points lower, at
    // 51. An x of 84 leaves 8 points after the portrait, which ends at 76.
    nameLabel_ = std::make_shared<ui::Label>(ui::Rect::make(84, 46 - nameHeight, width - 76, nameHeight));
    nameLabel_->setFont(ui::Font::systemFont(18));
    nameLabel_->setTextColor(ui::Color::black());
    nameLabel_->setNumberOfLines(1);
    nameLabel_->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    nameLabel_->setText(serviceProfile_ ? serviceProfile_->name.value_or("") : "");
    header->addSubview(nameLabel_);

    numberLabel_ =
        std::make_shared<ui::Label>(ui::Rect::make(84, 51, width - 76, ui::Font::subheadline().lineHeight()));
    numberLabel_->setFont(ui::Font::systemFont(14));
    numberLabel_->setTextColor(ui::Color::gray());
    numberLabel_->setNumberOfLines(1);
    numberLabel_->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    numberLabel_->setText(VXKitLocalizedFormat(
        "PublicNum", serviceProfile_ ? serviceProfile_->publicServiceId.value_or("") : ""));
    header->addSubview(numberLabel_);
    return header;
}

// --- Rows

const std::vector<Screen::Rows>& VXPublicServiceProfileViewController::cellCollections() {
    // Empty means not built yet, not nothing to show: once built there are two sections even if
    // the first has no rows. Section 0 is the information and section 1 the buttons.
    if (cellCollections_.empty()) cellCollections_ = {informationRows(), buttonRows()};
    return cellCollections_;
}

// actionCell_ and rcvdMsgCell_ still hold the former rows until the next cellCollections call
// replaces them.
void VXPublicServiceProfileViewController::resetCellCollections() {
    cellCollections_.clear();
}

// The order of the checks is the order of the rows. For the introduction, owner, telephone and
// history, presence decides and not content: a present but empty string still gets its row.
Screen::Rows VXPublicServiceProfileViewController::informationRows() {
    Rows rows;
    // Cleared before the early return, so that a missing or unfollowed account leaves no switch
    // row behind, and a push status still on its way for the former row no longer matches and is
    // dropped.
    rcvdMsgCell_.reset();
    if (!serviceProfile_) return rows;
    const auto& profile = *serviceProfile_;
    // This needs a shared_ptr that already owns the screen, so the rows can't be built from the
    // constructor. The history row keeps the pointer weakly, so it forms no ownership cycle with
    // the screen that holds it.
    auto self = std::static_pointer_cast<Screen>(shared_from_this());
    if (profile.introduction) {
        auto row = std::make_shared<VXPublicServiceProfilePlainCell>();
        row->setTitleContent(VXKitLocalizedString("Introduced"), *profile.introduction);
        rows.push_back(row);
    }
    if (profile.owner) {
        auto row = std::make_shared<VXPublicServiceProfileOwnerCell>();
        row->setTitleContentUrlDelegate(VXKitLocalizedString("AccountType"), *profile.owner,
                                        profile.ownerUrl.value_or(""), self);
        rows.push_back(row);
    }
    if (profile.publicServiceTel) {
        auto row = std::make_shared<VXPublicServiceProfileTelCell>();
        row->setTitleContent(VXKitLocalizedString("ServicePhone"), *profile.publicServiceTel);
        rows.push_back(row);
    }
    if (profile.scope && profile.introduction) {
        auto row = std::make_shared<VXPublicServiceProfilePlainCell>();
        row->setTitleContent(VXKitLocalizedString("BusinessScope"), *profile.scope);
        rows.push_back(row);
    }
    if (profile.isFollowed()) {
        auto row = std::make_shared<VXPublicServiceProfileRcvdMsgCell>();
        row->setTitleText(VXKitLocalizedString("NewMessageNotification"));
        row->setServiceProfile(serviceProfile_);
        // loadPushStatus applies its answer only while this member is the same row, so a switch
        // row that is not stored here would never receive its status.
        rcvdMsgCell_ = row;
        rows.push_back(row);
        loadPushStatus(row);
    }
    if (profile.histroyMsgUrl) {
        auto row = std::make_shared<VXPublicServiceProfileUrlCell>();
        row->setTitleUrlDelegate(VXKitLocalizedString("ViewHistory"), *profile.histroyMsgUrl, self);
        rows.push_back(row);
    }
    return rows;
}

// Needs a profile: it is read without a check, which informationRows has already made. The row and
// the screen are both held weakly, so an answer that outlives either does nothing. Status 1 turns
// the switch on and any other value turns it off; a failure leaves it as it was.
void VXPublicServiceProfileViewController::loadPushStatus(
    const std::shared_ptr<VXPublicServiceProfileRcvdMsgCell>& row) {
    std::weak_ptr<Screen> weakSelf = std::static_pointer_cast<Screen>(shared_from_this());
    std::weak_ptr<VXPublicServiceProfileRcvdMsgCell> weakRow = row;
    // The service type is cast by its number, so both types must use the same values for service
    // accounts.
    VXIMClient::sharedVXIMClient().getConversationNotificationStatus(
        static_cast<VXConversationType>(serviceProfile_->publicServiceType),
        serviceProfile_->publicServiceId.value_or(""),
        [weakSelf, weakRow](int status) {
            base::mainQueue().async([weakSelf, weakRow, status] {
                auto self = weakSelf.lock();
                auto row = weakRow.lock();
                // Only into the row the screen still shows.
                if (self && row && self->rcvdMsgCell_ == row) row->setOn(status == 1);
            });
        },
        [](int) {});
}

// The first button is present even without a profile; it then offers to follow, and a press ends
// at the null check in changeFollowing. An account that is followed and not global gets enter and
// unfollow, a global one only enter, and one that is neither only follow.
Screen::Rows VXPublicServiceProfileViewController::buttonRows() {
    Rows rows;
    actionCell_ = std::make_shared<VXPublicServiceProfileActionCell>();
    const bool enters = serviceProfile_ && (serviceProfile_->isFollowed() || serviceProfile_->isGlobal());
    actionCell_->setTitleTextAndBackgroundColor(
        VXKitLocalizedString(enters ? "EnterOfficialAccount" : "Attention"), followColor());
    // Decided when pressed, from the account's state at that moment. The rows belong to the
    // screen, so they hold it weakly.
    actionCell_->setOnClickEvent(base::whileAlive(*this, [](Screen& screen) {
        const auto& profile = screen.serviceProfile_;
        if (profile && (profile->isFollowed() || profile->isGlobal()))
            screen.enterPublicServiceConversation();
        else
            screen.subscribePublicService();
    }));
    rows.push_back(actionCell_);
    if (serviceProfile_ && serviceProfile_->isFollowed() && !serviceProfile_->isGlobal()) {
        auto unfollow = std::make_shared<VXPublicServiceProfileActionCell>();
        unfollow->setTitleTextAndBackgroundColor(VXKitLocalizedString("Unfollow"), unfollowColor());
        unfollow->setOnClickEvent(
            base::whileAlive(*this, [](Screen& screen) { screen.unsubscribePublicService(); }));
        rows.push_back(unfollow);
    }
    return rows;
}

// Passing the stored profile back in reruns the header and title code on its new state. The rows
// are built before the reload, so actionCell_ and rcvdMsgCell_ are current at once and the table
// is given the new cells.
void VXPublicServiceProfileViewController::rebuild() {
    setServiceProfile(serviceProfile_);
    resetCellCollections();
    cellCollections();
    tableView()->reloadData();
}

// --- Following

void VXPublicServiceProfileViewController::showProgress() {
    // hideProgress looks for the HUD on this same view, so the two methods have to name the same
    // one.
    auto hud = ui::ProgressHUD::showHUDAddedTo(tableView().get(), true);
    hud->setLabelText(VXKitLocalizedString("Wait"));
}

void VXPublicServiceProfileViewController::hideProgress() {
    ui::ProgressHUD::hideHUDForView(tableView().get(), true);
}

void VXPublicServiceProfileViewController::subscribePublicService() {
    changeFollowing(true);
}

void VXPublicServiceProfileViewController::unsubscribePublicService() {
    changeFollowing(false);
}

// The profile's follow state stays untouched until the library reports success, so after a failure
// the rows still match it. Without a profile it returns before the HUD goes up, since no answer
// would come to take it down.
void VXPublicServiceProfileViewController::changeFollowing(bool follow) {
    if (!serviceProfile_) return;
    showProgress();
    std::weak_ptr<Screen> weakSelf = std::static_pointer_cast<Screen>(shared_from_this());
    // Success and failure both end here, so the HUD goes away in either case; only success changes
    // the profile. If the screen is gone by then, nothing happens.
    auto done = [weakSelf, follow](bool succeeded) {
        base::mainQueue().async([weakSelf, follow, succeeded] {
            auto self = weakSelf.lock();
            if (!self) return;
            // Rows or navigation first, then the HUD goes.
            if (succeeded) self->followingChanged(follow);
            self->hideProgress();
        });
    };
    auto& client = VXIMClient::sharedVXIMClient();
    const auto type = serviceProfile_->publicServiceType;
    const std::string id = serviceProfile_->publicServiceId.value_or("");
    if (follow)
        client.subscribePublicService(
            type, id, [done] { done(true); }, [done](int) { done(false); });
    else
        client.unsubscribePublicService(
            type, id, [done] { done(true); }, [done](int) { done(false); });
}

// An answer that matches the state already stored changes nothing, so a second success neither
// rebuilds the rows nor pops the stack again.
void VXPublicServiceProfileViewController::followingChanged(bool followed) {
    // The profile is read and marked on the main thread only.
    if (!serviceProfile_ || serviceProfile_->isFollowed() == followed) return;
    // The profile object is shared, not copied: the search results that opened this screen hold
    // the same one and see the new state too.
    serviceProfile_->followed = followed;
    auto navigation = navigationController();
    if (!followed && navigation) {
        const auto& stack = navigation->viewControllers();
        // The entry just below this one tells where the screen was opened from. In a stack of
        // list, conversation, profile, this is index 2 and index 1 is a conversation, so the stack
        // goes back to the list. If this screen is first, nothing lies below it and the check
        // against begin keeps at - 1 valid.
        const auto at = std::find(stack.begin(), stack.end(), shared_from_this());
        // Opened from the account's conversation, which has no account to show now.
        if (at != stack.end() && at != stack.begin() &&
            std::dynamic_pointer_cast<VXConversationViewController>(*(at - 1))) {
            navigation->popToRootViewControllerAnimated(true);
            return;
        }
    }
    rebuild();
}

void VXPublicServiceProfileViewController::enterPublicServiceConversation() {
    auto navigation = navigationController();
    if (!navigation || !serviceProfile_) return;
    // The conversation already lies under this screen, so going back reaches it, where a push
    // would stack a second one.
    if (fromConversation) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    navigation->pushViewController(
        std::make_shared<VXPublicServiceChatViewController>(serviceProfile_->publicServiceType,
                                                            serviceProfile_->publicServiceId.value_or("")),
        true);
}

void VXPublicServiceProfileViewController::gotoUrl(const std::string& url) {
    // The account's pages carry the script bridge: only web pages open, never other schemes.
    if (!ui::WebView::isWebAddress(url)) return;
    auto navigation = navigationController();
    if (!navigation) return;
    // The page is the service's whose profile this is, which need not be the app's own.
    const auto owner = serviceProfile_
                           ? VXPublicServicePageOwner::service(serviceProfile_->publicServiceId.value_or(""))
                           : VXPublicServicePageOwner::link();
    // When the client gives no page, nothing is pushed and the profile stays in front.
    if (auto page = VXIMClient::sharedVXIMClient().getPublicServiceWebViewController(url, owner))
        navigation->pushViewController(page, true);
}

// The sheet reports a press by index, and the order of the titles here decides which index means
// what to clickedButtonAtIndex.
void VXPublicServiceProfileViewController::onOptionButtonPressed() {
    auto sheet =
        ui::ActionSheet::make("", std::static_pointer_cast<Screen>(shared_from_this()),
                              VXKitLocalizedString("Cancel"), std::nullopt,
                              {VXKitLocalizedString("Share"), VXKitLocalizedString("Report"),
                               VXKitLocalizedString("ClearHistory"), VXKitLocalizedString("Unfollow")});
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->showInView(view().get());
}

void VXPublicServiceProfileViewController::clickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) {
    // Counted from 0 in the titles of onOptionButtonPressed: Share 0, Report 1, ClearHistory 2,
    // Unfollow 3. A change to that list must change this number as well.
    constexpr int kUnfollowButton = 3;
    if (buttonIndex == kUnfollowButton) unsubscribePublicService();
}

// --- Table

int VXPublicServiceProfileViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(cellCollections().size());
}

// A section outside the built ones has no rows, so the cast to size_t never sees a negative
// number.
int VXPublicServiceProfileViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    const auto& sections = cellCollections();
    if (section < 0 || section >= static_cast<int>(sections.size())) return 0;
    return static_cast<int>(sections[static_cast<size_t>(section)].size());
}

// Returns the kept cell itself instead of a dequeued one, so a row keeps its state, such as the
// switch position, when it is scrolled away and back. An index outside the rows gives null, which
// the height method accepts.
std::shared_ptr<ui::TableViewCell> VXPublicServiceProfileViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    const auto& sections = cellCollections();
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections.size())) return nullptr;
    const auto& rows = sections[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return nullptr;
    auto cell = rows[static_cast<size_t>(indexPath.row)];
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    return cell;
}

// Takes the height from the same cell that is shown, so a row must have its content before the
// table asks. A cell height of 30 becomes 44 and one of 61 stays 61; a missing row, or one of
// another cell type, counts as 0 and also gets 44.
std::optional<double> VXPublicServiceProfileViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<VXPublicServiceProfileBaseCell>(
        tableViewCellForRowAtIndexPath(tableView, indexPath));
    return std::max(row ? row->cellHeight() : 0.0, kMinRowHeight);
}

std::optional<double> VXPublicServiceProfileViewController::tableViewHeightForHeaderInSection(ui::TableView&,
                                                                                              int) {
    return kSectionGap;
}

// Only the buttons' section gets a view, a label without text; the gap above either section comes
// from tableViewHeightForHeaderInSection.
std::shared_ptr<ui::View> VXPublicServiceProfileViewController::tableViewViewForHeaderInSection(
    ui::TableView&, int section) {
    if (section != 1) return nullptr;
    return std::make_shared<ui::Label>(ui::Rect::make(0, 0, 100, 20));
}
