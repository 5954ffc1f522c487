/*
 * Builds the settings table and carries out its rows. viewDidLoad lays out the static sections,
 * and initUI fills the labels and the switch from the stored account at each appearance. Paths
 * from the table pass through scenePath before they choose a cell or an action, since a person's
 * table lacks one section. Cancellation and sign-out only ask at first, through a sheet and an
 * alert whose buttons come back in the two clickedButtonAtIndex overloads.
 */
#include "Classes/Foundation/KQLoginOutController.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Foundation/KQBindingEmailViewController.h"
#include "Classes/Foundation/KQBindingPhoneViewController.h"
#include "Classes/Foundation/KQCancelAccountViewController.h"
#include "Classes/Foundation/KQChangePasswdController.h"
#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQSignOut.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/net/ImageFetcher.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"

namespace {

// Room for the button of 44 that starts at 20, with another 20 left below it.
constexpr double kSignOutFooterHeight = 84;

// The disclosure arrow is the default for rows that lead somewhere; the push option takes it off
// again in viewDidLoad.
std::shared_ptr<ui::TableViewCell> captionCell(
    const std::string& caption, ui::TableViewCellStyle style = ui::TableViewCellStyle::Default) {
    auto cell = std::make_shared<ui::TableViewCell>(style);
    cell->textLabel()->setText(caption);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

// The buffer is ample for clearedNotice: the largest uint64_t in GB prints as 17179869184.00GB, 16
// characters.
std::string twoDecimals(double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%s", value, unit);
    return text;
}

}  // namespace

std::optional<std::string> KQLoginOutController::pageName() const {
    return kPageName;
}

// pushScene creates these screens by scene name, so the registration has to come before a row is
// tapped. Each factory makes a new screen at every call.
void KQLoginOutController::registerStoryboard() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQLoginOutController>(); });
    KQChangePasswdController::registerScene();
    ui::Storyboard::registerScene(kStoryboard, KQBindingPhoneViewController::kScene,
                                  [] { return std::make_shared<KQBindingPhoneViewController>(); });
    ui::Storyboard::registerScene(kStoryboard, KQBindingEmailViewController::kScene,
                                  [] { return std::make_shared<KQBindingEmailViewController>(); });
    ui::Storyboard::registerScene(kStoryboard, KQCancelAccountViewController::kScene,
                                  [] { return std::make_shared<KQCancelAccountViewController>(); });
}

// Units step by 1024 and only whole bytes go without decimals. 3 files of 1536 bytes read
// "已清除3个文件,共1.50KB"; 1023 bytes stay "1023B", and 1048576 bytes become "1.00MB".
std::string KQLoginOutController::clearedNotice(size_t files, uint64_t bytes) {
    const std::string prefix = "已清除" + std::to_string(files) + "个文件,共";
    const double size = double(bytes);
    if (bytes <= 1023) return prefix + std::to_string(bytes) + "B";
    if (bytes < 1048576) return prefix + twoDecimals(size / 1024, "KB");
    if (bytes < 1073741824) return prefix + twoDecimals(size / 1024 / 1024, "MB");
    return prefix + twoDecimals(size / 1024 / 1024 / 1024, "GB");
}

KQLoginOutController::KQLoginOutController() : ui::TableViewController(ui::TableViewStyle::Grouped) {}

void KQLoginOutController::viewDidLoad() {
    setTitle("设置");
    auto table = tableView();
    table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = ui::Color::groupTableViewBackground();
    table->separatorInset = {};
    table->layoutMargins = {};

    // The order of these calls gives the sections and rows their numbers. SceneSection, scenePath
    // and the row tests in tableViewDidSelectRowAtIndexPath rely on them, so a section or row
    // added here has to be matched there.
    addStaticSection();
    addStaticCell(captionCell("我的二维码"));
    addStaticSection();
    addStaticCell(captionCell("修改密码"));
    nowPhone_ = addStaticCell(captionCell("绑定手机号", ui::TableViewCellStyle::Value1))->detailTextLabel();
    nowPhone_->setAccessibilityLabel("nowPhone");
    nowEmail_ = addStaticCell(captionCell("绑定邮箱", ui::TableViewCellStyle::Value1))->detailTextLabel();
    nowEmail_->setAccessibilityLabel("nowEmail");
    addStaticSection();
    auto option = addStaticCell(captionCell("接收消息推送"));
    option->setAccessoryType(ui::TableViewCellAccessoryType::None);
    option->selectionStyle = ui::TableViewCellSelectionStyle::None;
    pushSwitch_ = std::make_shared<ui::Switch>();
    pushSwitch_->setAccessibilityLabel("pushSwitch");
    // The page owns the switch, so the wrapped action avoids a strong reference back that would
    // keep both alive.
    pushSwitch_->addTarget(this, ui::ControlEventValueChanged,
                           [changed = KQFormControls::action(*this, &KQLoginOutController::pushChanged)](
                               ui::Control&) { changed(); });
    option->setAccessoryView(pushSwitch_);
    addStaticSection();
    addStaticCell(captionCell("清除缓存"));
    addStaticSection();
    addStaticCell(captionCell("注销账号"));

    // The sign-out sits below the sections, a row of its own across the table.
    auto footer =
        std::make_shared<ui::View>(ui::Rect::make(0, 0, table->bounds().width(), kSignOutFooterHeight));
    auto signOut =
        KQFormControls::button(*footer, "loginOut", ui::Rect::make(0, 20, footer->bounds().width(), 44),
                               "退出登录", KQFormControls::action(*this, &KQLoginOutController::loginOut));
    signOut->setBackgroundColor(ui::Color::white());
    signOut->setTitleColor(ui::Color::rgb255(230, 60, 50));
    signOut->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    table->setTableFooterView(footer);
}

// Refilling at every appearance, not just at load, lets a change to the stored account show when
// the user returns from a pushed page.
void KQLoginOutController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    initUI();
}

// Loading the view first makes sure that viewDidLoad has created the labels and the switch written
// to here. Without a stored account an empty record is shown: no phone, the e-mail as "(未验证)" and
// the switch off.
void KQLoginOutController::initUI() {
    (void)view();
    auto account = KQAccountTool::account();
    KQAccount shown = account ? *account : KQAccount{};
    nowPhone_->setText(shown.Phone.value_or(""));
    // An address never bound shows empty before its state, never a placeholder text.
    nowEmail_->setText(shown.Email.value_or("") + "(" + (shown.EmailState == "1" ? "已验证" : "未验证") +
                       ")");
    // Only the exact text "True" counts as on. pushChanged stores this same wording, although it
    // sends the backend "1" or "0".
    pushSwitch_->setOn(shown.IsAccept == "True");
    // The reload makes the table ask again for its section count, which depends on the type of the
    // stored account.
    if (isViewLoaded()) tableView()->reloadData();
}

// With no stored account, or one without a UserType, the answer is false, so the table then shows
// the company option too.
bool KQLoginOutController::isPersonAccount() {
    auto account = KQAccountTool::account();
    return account && account->UserType == "0";
}

// For a person, section 1 stays 1, while 2 becomes 3 (clear the cache) and 3 becomes 4 (cancel the
// account). For others the path is returned as it came.
ui::IndexPath KQLoginOutController::scenePath(const ui::IndexPath& indexPath) {
    if (indexPath.section >= kCompanyOptionSection && isPersonAccount()) {
        return ui::IndexPath::forRow(indexPath.row, indexPath.section + 1);
    }
    return indexPath;
}

// The five sections of viewDidLoad become four for a person. This must agree with scenePath:
// dropping one section here without the shift there would show the option and lose the
// cancellation.
int KQLoginOutController::numberOfSectionsInTableView(ui::TableView& tableView) {
    const int sections = ui::TableViewController::numberOfSectionsInTableView(tableView);
    return isPersonAccount() ? sections - 1 : sections;
}

std::shared_ptr<ui::TableViewCell> KQLoginOutController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return ui::TableViewController::tableViewCellForRowAtIndexPath(tableView, scenePath(indexPath));
}

// The headers are kept nearly flat, so the visible gaps between sections come from the footers of
// 10.
std::optional<double> KQLoginOutController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return 0.1;
}

std::optional<double> KQLoginOutController::tableViewHeightForFooterInSection(ui::TableView&, int) {
    return 10;
}

// The cell's own insets are cleared as well as the table's in viewDidLoad, so that separators run
// the full width.
void KQLoginOutController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                     const ui::IndexPath&) {
    cell.separatorInset = ui::EdgeInsets{};
    cell.layoutMargins = {};
}

void KQLoginOutController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) {
    // Deselecting takes the path as the table knows it; only the choice of action uses the mapped
    // one. The company option falls to the default case, so a tap beside the switch does nothing.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const ui::IndexPath path = scenePath(indexPath);
    switch (path.section) {
        case kQrCodeSection:
            showQrCode();
            return;
        case kAccountSection:
            if (path.row == 0) pushScene(kStoryboard, KQChangePasswdController::kScene);
            if (path.row == 1) pushScene(kStoryboard, KQBindingPhoneViewController::kScene);
            if (path.row == 2) pushScene(kStoryboard, KQBindingEmailViewController::kScene);
            return;
        case kClearCacheSection:
            clearCache();
            return;
        case kCancelAccountSection:
            showCancelSheet();
            return;
        default:
            return;
    }
}

// An unknown storyboard, a scene that yields no screen or a page outside a navigation controller
// each end in no push.
void KQLoginOutController::pushScene(const std::string& storyboard, const std::string& scene) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(scene) : nullptr;
    auto navigation = navigationController();
    if (screen && navigation) navigation->pushViewController(screen, true);
}

void KQLoginOutController::showQrCode() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    // Lower case here, unlike the login's "Udid".
    headers.emplace_back("udid", KQDeviceIdentifier::deviceIdentifier());
    KQRequest request{KQService::Center, "MemberContacts", "GetQrCodePath", std::move(headers)};
    request.busyText = "正在加载二维码";
    KQBackendRequest::sendAccepted<KQLoginOutController>(
        *this, std::move(request), [](KQLoginOutController& screen, const nlohmann::json& answer) {
            // The page may have left its navigation controller while the request ran; the code is
            // then not opened.
            auto navigation = screen.navigationController();
            if (!navigation) return;
            auto page = std::make_shared<WebViewController>();
            page->setUrl(KQBackendRequest::text(KQBackendRequest::lastUserInfo(answer), "qrCodePath"));
            page->setFixedTitle("我的二维码");
            navigation->pushViewController(page, true);
        });
}

// Running loads are cancelled before the memory and disk caches are cleared, so that they do not
// go on fetching images into caches being emptied.
void KQLoginOutController::clearCache() {
    KQProgressHUD::showMessage("清除中");
    ui::ImageLoader::shared().cancelAll();
    auto& fetcher = net::ImageFetcher::shared();
    fetcher.cancelAll();
    ui::ImageLoader::shared().clearMemory();
    // Counted before anything goes, so the notice says what was there.
    const std::string notice = clearedNotice(fetcher.diskFileCount(), fetcher.diskSize());
    // The notice is captured by value because the callback may run after this method has returned.
    // The busy message goes before the result is shown.
    fetcher.clearDisk([notice] {
        KQProgressHUD::hideHUD();
        KQProgressHUD::showSuccess(notice);
    });
}

// Nothing is cancelled here: the destructive button leads to clickedButtonAtIndex, which opens the
// cancellation page. The page is handed over as a weak delegate, so the sheet does not keep it
// alive.
void KQLoginOutController::showCancelSheet() {
    auto self = std::static_pointer_cast<KQLoginOutController>(shared_from_this());
    auto sheet =
        ui::ActionSheet::make("该账户注销后无法再次登陆，但该账户对应的手机号可注册新账户使用，是否继续？",
                              std::weak_ptr<ui::ActionSheetDelegate>(self), "取消", "注销账号");
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->showInView(view().get());
}

void KQLoginOutController::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
    // Compared with the sheet's own index rather than a fixed number, so the test does not depend
    // on how the sheet orders its buttons.
    if (buttonIndex != actionSheet.destructiveButtonIndex()) return;
    pushScene(kStoryboard, KQCancelAccountViewController::kScene);
}

// Only shows the question; the sign-out itself runs from the alert's clickedButtonAtIndex. The
// button "退出" is the one after cancel.
void KQLoginOutController::loginOut() {
    auto self = std::static_pointer_cast<KQLoginOutController>(shared_from_this());
    ui::AlertView::make("提示", "是否要退出登录？", std::weak_ptr<ui::AlertViewDelegate>(self), "取消",
                        {"退出"})
        ->show();
}

void KQLoginOutController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    if (buttonIndex == 0) return;
    KQSignOut::signOut(*this);
}

// Sends the switch's new position and settles the switch once the answer is in. The account read
// here is captured by the answer's block, which keeps the record alive so that its pointer can
// still identify the account the change was made for, even if another has been stored since.
void KQLoginOutController::pushChanged() {
    (void)view();
    auto account = KQAccountTool::account();
    const bool on = pushSwitch_->isOn();
    // One change at a time: the switch waits for the backend's word on this one.
    pushSwitch_->setUserInteractionEnabled(false);
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("IsAccept", on ? "1" : "0");
    // The answer may come after the page and its switch are gone, so the block holds the switch
    // weakly and tests it before each use.
    std::weak_ptr<ui::Switch> weakSwitch = pushSwitch_;
    // Outliving the page: the option the backend took is kept in the account all the same.
    KQBackendRequest::sendOutliving(
        *this, {KQService::Center, kMemberContacts, "UpdateCompanyOptions", std::move(headers)},
        [weakSwitch, on, account](const KQAnswer& answer) {
            auto control = weakSwitch.lock();
            // Unlocked before the outcome is examined, so a refused change leaves the switch
            // usable too.
            if (control) control->setUserInteractionEnabled(true);
            if (!answer.accepted()) {
                // A change the backend did not take puts the switch back where it was.
                if (control) control->setOn(!on, true);
                return KQBackendRequest::end(answer);
            }
            KQProgressHUD::showSuccess("设置成功");
            // Kept in the account, so the page shows the option as set until the next login.
            KQAccountTool::updateAccountIfStillStored(
                account.get(), [on](KQAccount& stored) { stored.IsAccept = on ? "True" : "False"; });
        });
}
