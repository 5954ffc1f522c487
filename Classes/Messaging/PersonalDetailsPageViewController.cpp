/*
 * Builds a details page in code, with a portrait header, four static rows and a delete button as
 * footer, then fills it from one backend answer. The views are made first because showUser writes
 * straight into them. That same answer decides whether the toolbar is added, and the toolbar
 * shares the page's record. Deleting runs from the button through an alert to an unfollow request,
 * whose success handler clears the local conversation and then leaves the page if it still exists.
 */
#include "Classes/Messaging/PersonalDetailsPageViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQShowsHomePage.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQCompanyFollow.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/PersonalDetailsPageToolBar.h"
#include "im/client/VXIMClient.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr double kRowHeight = 44;
constexpr double kDetailsHeaderHeight = 90;
constexpr double kDetailsPortraitSide = 60;
constexpr double kDeleteFooterHeight = 80;

// A row of the scene: its caption, and the label that shows its value.
std::shared_ptr<ui::TableViewCell> captionedRow(const char* caption, std::shared_ptr<ui::Label>* value,
                                                const char* outlet) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->textLabel()->setText(caption);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    // The home page row passes null here, having a caption but no value to fill in later.
    if (value) {
        *value = cell->detailTextLabel();
        (*value)->setAccessibilityLabel(outlet);
    }
    return cell;
}

// "LV-" and the level as at least two digits (an absent or unreadable level is 0).
std::string levelText(const std::string& levelId) {
    char text[24];
    // A level of "7" gives "LV-07" and "12" gives "LV-12"; longer numbers are not cut. The longest
    // 32-bit int takes 11 characters, which with "LV-" and the terminator fits well within 24.
    std::snprintf(text, sizeof text, "LV-%02i", static_cast<int>(base::text::intValue(levelId)));
    return text;
}

}  // namespace

PersonalDetailsPageViewController::PersonalDetailsPageViewController()
    : ui::TableViewController(ui::TableViewStyle::Grouped) {}

AttentionAndReportModel& PersonalDetailsPageViewController::model() {
    // Made on demand, so an opener can fill the record before the view loads and showUser can rely
    // on it when no opener did.
    if (!model_) model_ = std::make_shared<AttentionAndReportModel>();
    return *model_;
}

void PersonalDetailsPageViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    // The order matters: buildRows creates delBtn_, which the next step dereferences, and loadUser
    // comes last because its answer writes to the labels of both builders.
    buildHeader();
    buildRows();
    delBtn_->setHidden(!isShowDelBtn);
    loadUser();
}

void PersonalDetailsPageViewController::buildHeader() {
    auto table = tableView();
    const double width = table->bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kDetailsHeaderHeight));
    header->setBackgroundColor(ui::Color::white());
    const double top = (kDetailsHeaderHeight - kDetailsPortraitSide) / 2;
    headImg_ = std::make_shared<ui::ImageView>(
        ui::Rect::make(15, top, kDetailsPortraitSide, kDetailsPortraitSide));
    headImg_->setAccessibilityLabel("headImg");
    headImg_->setImage(KQLoadeRemoteImage::defaultPortrait());
    // Half of the side, 30 of 60, makes a circle; the clipping below applies it to the picture.
    headImg_->layer().cornerRadius = kDetailsPortraitSide / 2;
    headImg_->setClipsToBounds(true);
    header->addSubview(headImg_);
    // Left margin, portrait and gap: 15 + 60 + 12 = 87. In a table 375 wide the name gets 375 - 87
    // - 15 = 273.
    const double nameX = 15 + kDetailsPortraitSide + 12;
    nameLab_ = std::make_shared<ui::Label>(ui::Rect::make(nameX, top, width - nameX - 15, kDetailsPortraitSide));
    nameLab_->setAccessibilityLabel("nameLab");
    nameLab_->setFont(ui::Font::boldSystemFont(18));
    header->addSubview(nameLab_);
    table->setTableHeaderView(header);
}

void PersonalDetailsPageViewController::buildRows() {
    // Rows are known by position alone. The home page row is added fourth and so has index 3,
    // which must stay equal to kHomePageRow; a row inserted before it would move the tap to the
    // wrong one.
    addStaticSection();
    addStaticCell(captionedRow("个性签名", &infoLab_, "infoLab"), kRowHeight);
    addStaticCell(captionedRow("地区", &addressLab_, "addressLab"), kRowHeight);
    addStaticCell(captionedRow("等级", &rankLab_, "rankLab"), kRowHeight);
    auto home = addStaticCell(captionedRow("个人主页", nullptr, nullptr), kRowHeight);
    home->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    home->selectionStyle = ui::TableViewCellSelectionStyle::Default;

    auto table = tableView();
    auto footer =
        std::make_shared<ui::View>(ui::Rect::make(0, 0, table->bounds().width(), kDeleteFooterHeight));
    // The button ends at 24 + 44 = 68, inside the footer's height of 80, which leaves 12 below it.
    delBtn_ = std::make_shared<ui::Button>(ui::Rect::make(15, 24, table->bounds().width() - 30, 44));
    delBtn_->setAccessibilityLabel("delBtn");
    delBtn_->setTitle("删除好友");
    delBtn_->setTitleColor(ui::Color::white());
    delBtn_->titleLabel()->setFont(ui::Font::systemFont(16));
    delBtn_->setBackgroundColor(ui::Color::rgb255(230, 67, 64));
    // The page owns the button, so a strong capture would keep the page alive through its own
    // button.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    delBtn_->addTarget(this, ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = std::static_pointer_cast<PersonalDetailsPageViewController>(weakSelf.lock()))
            self->delBtnClick();
    });
    footer->addSubview(delBtn_);
    table->setTableFooterView(footer);
}

void PersonalDetailsPageViewController::loadUser() {
    // The account of this request also decides whether the page shows the signed-in user.
    auto account = KQAccountTool::account();
    // Captured by value for the answer, so an account change during the request doesn't alter the
    // comparison in showUser. Empty when nobody is signed in.
    const std::string signedInId = account ? account->UserId : std::string();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("clientUserId", clientUserId);
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "GetSingleUserInfo",
                      std::move(headers)};
    request.busyText = kLoadingText;
    // Only an accepted answer shows anything; the HUD goes whatever comes.
    (void)KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [signedInId](PersonalDetailsPageViewController& self, const nlohmann::json& envelope) {
            const auto rows = ContactsRequests::rowsOf(envelope);
            // An accepted answer without rows changes nothing: the default portrait and empty
            // texts stay, and no toolbar appears. Only the first row is used.
            if (!rows.empty()) self.showUser(*rows.front(), signedInId);
        },
        {.showRefusal = false});
}

void PersonalDetailsPageViewController::showUser(const nlohmann::json& row, const std::string& signedInId) {
    // Fills the views from one user row, then adds the toolbar if this page may have one. The
    // texts are set first, so they show even where the toolbar is ruled out.
    infoLab_->setText(KQBackendRequest::text(row, "Signature"));
    addressLab_->setText(KQBackendRequest::text(row, "Land"));
    rankLab_->setText(levelText(KQBackendRequest::text(row, "LevelId")));
    // The rows place their values by the texts' widths.
    for (const auto& label : {infoLab_, addressLab_, rankLab_}) {
        // Marks each view from the label up to and including its cell, then stops; layout of the
        // table above isn't requested from here.
        for (auto holder = label->superview(); holder; holder = holder->superview()) {
            holder->setNeedsLayout();
            if (dynamic_cast<ui::TableViewCell*>(holder.get())) break;
        }
    }
    const std::string name = KQBackendRequest::text(row, "UserName");
    setTitle(name);
    nameLab_->setText(name);
    KQLoadeRemoteImage::kq_setPortraitWithURLString(
        *headImg_, KQBackendRequest::text(row, "HeadPortraitPath"), ui::ImageBox(headImg_->frame().size));
    // An existing toolbar ends it here, so a second answer could not stack another bar on the
    // first. An absent clientUserId doesn't count as the signed-in user. isShowDelBtn isn't
    // consulted: a page that is to show only the delete button needs isHiddenToolBar set as well.
    if (isHiddenToolBar || toolBar_ || (clientUserId && *clientUserId == signedInId)) return;

    // Has to come before the load below, which looks the nib up by name.
    PersonalDetailsPageToolBar::registerNib();
    toolBar_ = std::dynamic_pointer_cast<PersonalDetailsPageToolBar>(
        ui::Nib::loadNibNamed(PersonalDetailsPageToolBar::kNibName));
    if (!toolBar_) return;
    // Called for its side effect: it creates the record when the opener never asked for one, so
    // that model_ can be handed over and dereferenced below.
    model();
    toolBar_->setModel(model_);
    // Reaches the toolbar although it is set after setModel, because both hold the same record.
    // Its chat action takes the name from here; the user id remains whatever the opener put in.
    model_->userName = name;
    const ui::Rect bounds = view()->bounds();
    view()->addSubview(toolBar_);
    // Placed along the bottom edge: in a view 667 high the bar starts at 667 - 49 = 618.
    toolBar_->setFrame(ui::Rect::make(0, bounds.height() - PersonalDetailsPageToolBar::kHeight,
                                      bounds.width(), PersonalDetailsPageToolBar::kHeight));
}

void PersonalDetailsPageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    // Only the row is compared, which is enough while buildRows adds a single section.
    if (indexPath.row != kHomePageRow) return;
    auto board = ui::Storyboard::storyboardWithName(kHomePageStoryboard);
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    // The home page is reached through the KQShowsHomePage interface, so this code doesn't depend
    // on the concrete screen. A screen without that interface isn't pushed.
    auto page = std::dynamic_pointer_cast<KQShowsHomePage>(screen);
    auto navigation = navigationController();
    if (!page || !navigation) return;
    // Set before the push, so the id is in place when the screen's view loads.
    page->setHomeID(clientUserId.value_or(""));
    navigation->pushViewController(screen, true);
}

void PersonalDetailsPageViewController::delBtnClick() {
    auto self = std::static_pointer_cast<PersonalDetailsPageViewController>(shared_from_this());
    // The alert gets only a weak reference to the page as its delegate, so an open question
    // doesn't keep the page alive.
    ui::AlertView::make(kDeleteTitle, kDeleteQuestion, std::weak_ptr<ui::AlertViewDelegate>(self), "取消",
                        {"确定"})
        ->show();
}

void PersonalDetailsPageViewController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Index 0 is the cancel button and 1 the first of the other titles, the confirmation; every
    // other index leaves the friendship alone.
    if (buttonIndex == 1) deleteFriend();
}

// A friendship ends by unfollowing the friend. Once the backend took it the conversation goes,
// also when the user went back meanwhile; only a page still shown leaves.
void PersonalDetailsPageViewController::deleteFriend() {
    // Copied out of the page because the success handler may run after the page is destroyed and
    // still needs the id for the conversation cleanup.
    const std::string friendId = clientUserId.value_or("");
    (void)KQCompanyFollow::followOutliving(
        *this, friendId, false,
        [weakSelf = weak_from_this(), friendId](const nlohmann::json&) {
            KQProgressHUD::showSuccess(kDeleted);
            // Both calls stay outside the check on weakSelf: the conversation and its messages
            // have to go whether or not the page still exists.
            auto& client = VXIMClient::sharedVXIMClient();
            (void)client.removeConversation(VXConversationTypePrivate, friendId);
            (void)client.clearMessages(VXConversationTypePrivate, friendId);
            // The page is locked only for this last step. leaveAfterDelete then checks for itself
            // that the page is still on the stack.
            if (auto self = std::static_pointer_cast<PersonalDetailsPageViewController>(weakSelf.lock()))
                self->leaveAfterDelete();
        },
        kDeletingText);
}

// Back past the conversation the page was opened from, to the list below it; the root when
// fewer screens lie below.
void PersonalDetailsPageViewController::leaveAfterDelete() {
    auto navigation = navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    const auto page = std::find(stack.begin(), stack.end(), shared_from_this());
    // A page kept alive by something else but no longer on the stack must not pop screens the user
    // has opened since.
    if (page == stack.end()) return;
    // With list, conversation and details on the stack the page has index 2, and page - 2 is the
    // list. At index 1 that iterator would lie before the beginning, so the root is used instead.
    if (page - stack.begin() >= 2) {
        navigation->popToViewController(*(page - 2), true);
    } else {
        navigation->popToRootViewControllerAnimated(true);
    }
}
