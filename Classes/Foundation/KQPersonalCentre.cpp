/*
 * Runs the account's home table: a header built in code, with the sections from buildSections()
 * below it. viewDidLoad() lays out the views and picks the visitor or the member form, and each
 * appearance requests the member record and the resume counts anew. An accepted member record
 * first replaces the stored account, and setupView() then fills the header from the store, so the
 * views follow the store and not the answer. While a new portrait is being uploaded,
 * portraitGoingUp_ holds it and keeps setupView() from loading the old one. The remaining methods
 * open other screens, most of them through push().
 */
#include "Classes/Foundation/KQPersonalCentre.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQEntranceViewController.h"
#include "Classes/Foundation/KQHelpViewController.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Foundation/KQSignOut.h"
#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Kit/models/KQShowsFollowList.h"
#include "Classes/Kit/models/KQShowsHomePage.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "Classes/Kit/widgets/ShareHelper.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// The lowest labels in the header, the counter captions, end at 206 + 20 = 226, which leaves 24
// points free below them.
constexpr double kHeaderHeight = 250;
constexpr double kServiceRowHeight = 44;
constexpr double kCountsRowHeight = 70;

const ui::Color kCountRed = ui::Color::rgb255(230, 0, 18);
const ui::Color kCountGrey = ui::Color::rgb255(114, 113, 113);

using Screen = KQPersonalCentre;

// Pads to two digits: "3" gives "LV:03" and "12" gives "LV:12". A missing or non-numeric level
// reads as 0 and gives "LV:00".
std::string levelTitle(const std::optional<std::string>& levelId) {
    char text[32];
    std::snprintf(text, sizeof text, "LV:%02d", std::atoi(levelId.value_or("").c_str()));
    return text;
}

}  // namespace

// Both strings are kept for later: selectServiceRow() takes several scenes from the storyboard,
// and viewDidLoad() uses the image for the bar button of a signed-in member.
KQPersonalCentre::KQPersonalCentre(std::string storyboard, std::string settingsImage)
    : ui::TableViewController(ui::TableViewStyle::Grouped),
      storyboard_(std::move(storyboard)),
      settingsImage_(std::move(settingsImage)) {}

// The Value1 style brings a detail label at the right, which addCountsSection() uses for its
// message; the service rows leave it empty.
std::shared_ptr<ui::TableViewCell> KQPersonalCentre::captionCell(const std::string& caption) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->textLabel()->setText(caption);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

// Switches interaction on as well, since labels and image views do not take touches by themselves.
// A call adds a recognizer without removing an earlier one, so a view should get one call, when it
// is built.
void KQPersonalCentre::onTap(ui::View& view, std::function<void()> action) {
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [action = std::move(action)](ui::GestureRecognizer&) { action(); }));
}

// Compares text, not numbers: exactly "100" gives the theme colour, while "99", "100.0" or a
// missing value gives red.
ui::Color KQPersonalCentre::proportionColor(const std::optional<std::string>& proportion) {
    return proportion == "100" ? KQThemeColor() : ui::Color::red_();
}

// "3" gives red; "0", an empty text, a non-numeric one or a missing value reads as 0 and gives
// grey.
ui::Color KQPersonalCentre::countColor(const std::optional<std::string>& number) {
    return std::atoi(number.value_or("").c_str()) != 0 ? kCountRed : kCountGrey;
}

// Adds a caption row and a row of three equal columns; at a table width of 375 they are 125 wide
// and start at 0, 125 and 250. This has to be the first section added, because
// updateResumeProportionWithModel() looks for the caption row at section 0, row 0.
void KQPersonalCentre::addCountsSection(const std::string& caption, const std::array<Counter, 3>& counters) {
    const double width = tableView()->bounds().width();
    addStaticSection();
    applyMessage_ = addStaticCell(captionCell(caption))->detailTextLabel();
    applyMessage_->setAccessibilityLabel("applyMessage");
    auto row = std::make_shared<ui::TableViewCell>();
    row->selectionStyle = ui::TableViewCellSelectionStyle::None;
    const double third = width / 3;
    for (size_t i = 0; i < counters.size(); ++i) {
        const Counter& counter = counters[i];
        // The index ties a column to its data: updateResumeProportionWithModel() writes the
        // WaitHandle, Intervie and ResumeBank values to columns 0, 1 and 2, so callers must pass
        // the counters in that order.
        counterOutlets_[i] = counter.outlet;
        auto control = KQFormControls::button(*row->contentView(), counter.outlet + "Btn",
                                              ui::Rect::make(third * double(i), 0, third, kCountsRowHeight),
                                              "", counter.action);
        counterNumbers_[i] =
            KQFormControls::label(*control, counter.outlet + "N", ui::Rect::make(0, 10, third, 26), 20,
                                  kCountGrey, ui::TextAlignment::Center);
        counterTexts_[i] =
            KQFormControls::label(*control, counter.outlet + "D", ui::Rect::make(0, 38, third, 20), 13,
                                  kCountGrey, ui::TextAlignment::Center);
        // With interaction off, a tap on the figure or its text goes to the button that carries
        // them.
        counterNumbers_[i]->setUserInteractionEnabled(false);
        counterTexts_[i]->setUserInteractionEnabled(false);
    }
    addStaticCell(row, kCountsRowHeight);
}

// Finds a label by the name it was given: the outlet plus "N" for the number, plus "D" for the
// text, or "applyMessage" for the caption row's message. An unknown name gives null.
std::shared_ptr<ui::Label> KQPersonalCentre::countLabel(const std::string& outlet) const {
    if (outlet == "applyMessage") return applyMessage_;
    for (size_t i = 0; i < counterOutlets_.size(); ++i) {
        // Slots are empty until addCountsSection() has run; without this test a bare "N" or "D"
        // would match one of them.
        if (counterOutlets_[i].empty()) continue;
        if (outlet == counterOutlets_[i] + "N") return counterNumbers_[i];
        if (outlet == counterOutlets_[i] + "D") return counterTexts_[i];
    }
    return nullptr;
}

// Spreads one answer over the three columns and the caption row. A missing value clears its label,
// and a missing number also turns grey, so nothing stays behind from an earlier answer.
void KQPersonalCentre::updateResumeProportionWithModel(const KQResumeProportionModel& model) {
    const std::optional<std::string> numbers[] = {model.WaitHandleN(), model.IntervieN(),
                                                  model.ResumeBankN()};
    const std::optional<std::string> texts[] = {model.WaitHandleD(), model.IntervieD(), model.ResumeBankD()};
    for (size_t i = 0; i < counterNumbers_.size(); ++i) {
        // Null when no counts section was added. The number and text labels of a column are made
        // together, so one test covers both.
        if (!counterNumbers_[i]) continue;
        counterNumbers_[i]->setText(numbers[i].value_or(""));
        counterNumbers_[i]->setTextColor(countColor(numbers[i]));
        counterTexts_[i]->setText(texts[i].value_or(""));
    }
    if (!applyMessage_) return;
    applyMessage_->setText(model.Employment.value_or(""));
    // The row lays its detail text out again.
    if (auto row = staticCellAtIndexPath(ui::IndexPath::forRow(0, 0))) {
        row->setNeedsLayout();
        row->layoutIfNeeded();
    }
}

void KQPersonalCentre::viewDidLoad() {
    if (auto navigation = navigationController())
        navigation->navigationBar()->setShadowImage(ui::Image::withColor(ui::Color::clear()));
    // Comes first because the code below, setupView() included, writes to the outlets it creates.
    buildHeader();
    buildSections();
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        // Takes the portrait, texts and counters out in one step. The members still own these
        // views, so viewWillAppear() and setupView() can go on writing to them unseen.
        infoView_->removeFromSuperview();
        loginBtn_->setHidden(false);
    } else {
        navigationItem().setRightBarButtonItem(Extension::itemWithTarget(
            this, KQFormControls::action(*this, &Screen::close), settingsImage_, settingsImage_));
        loginBtn_->setHidden(true);
        // Shows the stored values at once, before updateUserInfo() has an answer.
        setupView();
    }
    // Pulling repeats the member record request alone; the resume counts are loaded by
    // viewWillAppear() and checkNews().
    tableView()->setRefreshHeader(
        KQHeaderRefresh::make(KQFormControls::action(*this, &Screen::updateUserInfo)));
}

// Creates the outlets that setupView() fills and places them by fixed offsets from the table's
// width at this moment.
void KQPersonalCentre::buildHeader() {
    auto table = tableView();
    const double width = table->bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(KQThemeColor());

    // Covers the whole header and holds everything except loginBtn_, so that a visitor's header
    // can be emptied by removing this one view.
    infoView_ = std::make_shared<ui::View>(header->bounds());
    infoView_->setAccessibilityLabel("infoView");
    infoView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    header->addSubview(infoView_);
    ui::View& info = *infoView_;

    icon_ = std::make_shared<ui::ImageView>(ui::Rect::make(15, 20, 70, 70));
    icon_->setAccessibilityLabel("icon");
    icon_->layer().cornerRadius = kIconCornerRadius;
    // The corner radius alone does not cut off the picture; clipping does.
    icon_->setClipsToBounds(true);
    icon_->setImage(ui::Image::named("morentouxiang"));
    info.addSubview(icon_);
    onTap(*icon_, KQFormControls::action(*this, &Screen::changeUserIcon));

    const double left = 100;
    // This button, leval_ and authenUser_ have no action: they just display text, which
    // setupView() sets through setTitle().
    name_ =
        KQFormControls::button(info, "name", ui::Rect::make(left, 20, width - left - 15, 24), "", nullptr);
    name_->setTitleColor(ui::Color::white());
    name_->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
    leval_ = KQFormControls::button(info, "leval", ui::Rect::make(left, 48, 60, 20), "", nullptr);
    leval_->setTitleColor(ui::Color::white());
    leval_->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
    levalName_ = KQFormControls::label(info, "levalName", ui::Rect::make(left + 65, 48, 120, 20), 13,
                                       ui::Color::white());
    authenUser_ = KQFormControls::button(info, "authenUser", ui::Rect::make(left, 72, 70, 20), "", nullptr);
    authenUser_->layer().cornerRadius = 4;
    signature_ = KQFormControls::label(info, "signature", ui::Rect::make(15, 100, width - 30, 36), 14,
                                       ui::Color::white());
    onTap(*signature_, KQFormControls::action(*this, &Screen::changeSignature));
    infoProportion_ = KQFormControls::label(info, "infoProportion", ui::Rect::make(15, 140, width - 30, 20),
                                            13, ui::Color::red_());
    onTap(*infoProportion_, KQFormControls::action(*this, &Screen::infoProportionClick));

    // The five counters, each with its caption below, across the header's foot.
    struct Counter {
        const char* outlet;
        const char* caption;
        void (Screen::*action)();
        // Address of the member that receives the label, so that the loop below can fill five
        // different fields with the same code.
        std::shared_ptr<ui::Label>* label;
    };
    const Counter counters[] = {
        {"jinbi", "金币", &Screen::goJinbi, &jinbi_},
        {"jingyan", "经验", &Screen::goJingyan, &jingyan_},
        {"guanzhu", "关注", &Screen::goGuanzhu, &guanzhu_},
        {"fans", "粉丝", &Screen::goFans, &fans_},
        {"status", "动态", &Screen::goStatus, &status_},
    };
    // At a width of 375 a column is 75 wide, and the third counter starts at 150.
    const double columnWidth = width / 5;
    for (int i = 0; i < 5; ++i) {
        const Counter& counter = counters[i];
        const double x = columnWidth * i;
        *counter.label = KQFormControls::label(info, counter.outlet, ui::Rect::make(x, 180, columnWidth, 24),
                                               16, ui::Color::white(), ui::TextAlignment::Center);
        onTap(**counter.label, KQFormControls::action(*this, counter.action));
        KQFormControls::label(info, std::string(counter.outlet) + "Caption",
                              ui::Rect::make(x, 206, columnWidth, 20), 12, ui::Color::white(),
                              ui::TextAlignment::Center)
            ->setText(counter.caption);
    }

    // A child of the header and not of infoView_, so it remains when viewDidLoad() removes that
    // view. Both forms create it; viewDidLoad() then decides whether it is hidden.
    loginBtn_ = KQFormControls::button(*header, "loginBtn", ui::Rect::make((width - 160) / 2, 100, 160, 44),
                                       "登录/注册", KQFormControls::action(*this, &Screen::toLogin));
    loginBtn_->setTitleColor(ui::Color::white());
    loginBtn_->layer().cornerRadius = 6;
    loginBtn_->setBackgroundColor(ui::Color::rgb255(247, 226, 23));
    table->setTableHeaderView(header);
}

// A caption's position is the row number that selectServiceRow() switches on, so the two must be
// reordered together.
void KQPersonalCentre::addServiceSection() {
    addStaticSection();
    for (const char* caption : {"疯狂抽奖", "使用帮助", "意见反馈", "联系客服", "分享应用", "关于宽桥轩"})
        addStaticCell(captionCell(caption), kServiceRowHeight);
}

void KQPersonalCentre::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // Set again at each appearance, because the bar is shared by the screens of the stack and
    // another one may have changed it.
    if (auto navigation = navigationController())
        navigation->navigationBar()->setShadowImage(ui::Image::withColor(ui::Color::clear()));
    auto account = KQAccountTool::account();
    // Read from the store here, so a signature saved on another screen shows on return. A missing
    // account, a missing signature and an empty one all give the placeholder.
    const std::string signature = account ? account->Signature.value_or("") : "";
    signature_->setText(signature.empty() ? kSignaturePlaceholder : signature);
    signature_->setTextColor(ui::Color::white());
    // Two independent requests; their answers may come in either order, and each updates its own
    // part of the page.
    updateUserInfo();
    loadProportion();
}

void KQPersonalCentre::checkNews() {
    loadProportion();
}

// Takes its values from the stored account, so callers must save before calling it. It does
// nothing without an account, or before the view is loaded, when the outlets are still null.
void KQPersonalCentre::setupView() {
    auto account = KQAccountTool::account();
    if (!account || !isViewLoaded()) return;
    // During an upload the stored path still leads to the old picture, and loading it would
    // replace the one just chosen.
    if (!portraitGoingUp_ && account->HeadPortraitPath && !account->HeadPortraitPath->empty()) {
        // The picture already showing serves as placeholder, so a refresh does not flash the
        // default portrait in between.
        auto placeholder = icon_->image() ? icon_->image() : ui::Image::named("morentouxiang");
        KQLoadeRemoteImage::kq_setImageWithURLString(*icon_, *account->HeadPortraitPath,
                                                     ui::ImageBox(icon_->frame().size), placeholder);
    }
    leval_->setTitle(levelTitle(account->LevelId));
    levalName_->setText("等级：" + account->LevelName.value_or(""));
    name_->setTitle(account->LoginName.value_or(""));

    // A missing value shows as "0%" and, by proportionColor(), in red.
    infoProportion_->setText("完整度: " + account->proportion.value_or("0") + "%");
    infoProportion_->setTextColor(proportionColor(account->proportion));

    // The flag is text: "False" gives the grey badge, and another value or none gives the yellow
    // one.
    if (account->IsAuthenticate == "False") {
        authenUser_->setTitle("未认证");
        authenUser_->setBackgroundColor(ui::Color::rgb255(142, 143, 144));
        authenUser_->setTitleColor(ui::Color::white());
    } else {
        authenUser_->setTitle("认证用户");
        authenUser_->setBackgroundColor(ui::Color::rgb255(247, 226, 23));
        authenUser_->setTitleColor(ui::Color::rgb255(70, 193, 191));
    }
    jinbi_->setText(std::to_string(account->Wealth));
    jingyan_->setText(std::to_string(account->Experience));
    guanzhu_->setText(std::to_string(account->AttentionNum));
    fans_->setText(std::to_string(account->FansNum));
    status_->setText(std::to_string(account->DynamicNum));
}

void KQPersonalCentre::endRefreshing() {
    // An answer can come before viewDidLoad() has installed the refresh header, and then there is
    // nothing to stop.
    if (!isViewLoaded()) return;
    if (auto header = tableView()->refreshHeader()) header->endRefreshing();
}

// Asks for the member record of the account stored now and keeps that account in the block, so
// that the answer can be matched with the store later. Without an account the "type" header
// carries no value.
void KQPersonalCentre::updateUserInfo() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("type", account ? std::optional(account->UserType) : std::nullopt);
    // Outliving the page: the backend's record replaces the account all the same.
    KQBackendRequest::sendOutliving(
        *this, {KQService::Center, kMemberContacts, "GetMemberInfo", std::move(headers)},
        [weak = weak_from_this(), account](const KQAnswer& answer) {
            // Null once the page is gone; the store and messaging are still updated then, and just
            // the view steps are skipped.
            auto self = std::static_pointer_cast<Screen>(weak.lock());
            if (!answer.accepted()) {
                KQBackendRequest::end(answer);
                if (self) self->endRefreshing();
                return;
            }
            // The backend's record replaces the account; only the password is carried over,
            // and only onto the account it was asked for.
            KQAccount fresh =
                base::recordFromJson<KQAccount>(KQBackendRequest::lastUserInfo(answer.envelope));
            // Yields null when the account the request was made for is no longer the stored one,
            // for example after signing out. Header and messaging then stay as they are.
            auto saved =
                KQAccountTool::updateAccountIfStillStored(account.get(), [&fresh](KQAccount& stored) {
                    // This and the visitor flag must be read before the assignment at the end
                    // overwrites them. That assignment moves from fresh, so fresh is not to be
                    // used after it.
                    fresh.passwd = stored.passwd;
                    // Whether it is a visitor's is the device's knowledge, not the backend's.
                    fresh.visitor = stored.visitor;
                    stored = std::move(fresh);
                });
            if (self) {
                // setupView() reads the account again from the store, which by now holds the new
                // record. The refresh header is stopped in either case.
                if (saved) self->setupView();
                self->endRefreshing();
            }
            if (saved) KQChatService::updateSelfUserModel(*saved);
        });
}

// Uses send(), which hands its block the screen itself, rather than sendOutliving(), as the answer
// changes no stored account.
void KQPersonalCentre::loadProportion() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("UserType", account ? std::optional(account->UserType) : std::nullopt);
    KQBackendRequest::send<Screen>(
        *this, {KQService::Home, "HomeContacts", "GetProportion", std::move(headers)},
        [](Screen& self, const KQAnswer& answer) {
            // Before the view is loaded (the tab bar's checkNews) only the badge takes effect.
            const bool shown = self.isViewLoaded();
            // While the view is not loaded a failure stays silent, and the badge keeps its last
            // count.
            if (!answer.accepted()) {
                if (shown) {
                    KQBackendRequest::end(answer);
                    self.endRefreshing();
                }
                return;
            }
            const auto model =
                KQResumeProportionModel::fromJson(KQBackendRequest::lastUserInfo(answer.envelope));
            if (shown) {
                self.updateResumeProportionWithModel(model);
                self.endRefreshing();
            }
            KQUnreadMessagesCount::shareInstance().setMyCount(model.MySelfCount);
        });
}

// --- Where the actions lead.

void KQPersonalCentre::push(std::shared_ptr<ui::ViewController> screen) {
    // A null screen or a missing navigation controller makes this a no-op, so callers can pass on
    // the result of a storyboard lookup untested.
    auto navigation = navigationController();
    if (screen && navigation) navigation->pushViewController(std::move(screen), true);
}

// Goes to the navigation controller directly, since push() would drop the null screen.
void KQPersonalCentre::sendVisitorToLogin() {
    if (auto navigation = navigationController()) navigation->pushViewController(nullptr, true);
}

// Takes a named scene, whereas pushInitialScene() takes the storyboard's first one. If the
// storyboard is not found, push() gets null and nothing opens.
void KQPersonalCentre::pushScene(const std::string& storyboard, const std::string& scene) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    push(board ? board->instantiateViewControllerWithIdentifier(scene) : nullptr);
}

void KQPersonalCentre::pushInitialScene(const std::string& storyboard) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    push(board ? board->instantiateInitialViewController() : nullptr);
}

// Opens the list behind both the follow and the fans counter; title and backend method make the
// difference. With "GetMyFansUserInfo" the address ends in
// "/api/CommunityContacts/GetMyFansUserInfo".
void KQPersonalCentre::pushFocusAndFans(const std::string& title, const std::string& action) {
    auto board = ui::Storyboard::storyboardWithName(KQShowsFollowList::kStoryboard);
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    // The screen is known here just by its interface. The cast also gives null for a null screen,
    // so the one test below covers a missing storyboard, a missing scene and a scene of another
    // type.
    auto* list = dynamic_cast<KQShowsFollowList*>(screen.get());
    if (!list) return;
    auto account = KQAccountTool::account();
    // Owner, title and address are set before the push, so the list has them when its view loads.
    list->setDynamicOwnerUserId(account ? account->UserId : std::string());
    list->setTitleStr(title);
    list->setUrlStr(KQCommunityServiceURL() + "/api/CommunityContacts/" + action);
    push(screen);
}

// Bound to the settings bar button: it opens the settings scene on top and leaves this page in
// place.
void KQPersonalCentre::close() {
    pushScene("Settings", "LoginOutController");
}

void KQPersonalCentre::toLogin() {
    // Signing out logs the messaging kit out as well.
    auto navigation = KQSignOut::signOut(*this, std::make_shared<KQEntranceViewController>());
    // Pushed on the navigation controller that signOut() returns and not on this screen's own,
    // which the sign-out may have replaced.
    if (navigation) navigation->pushViewController(std::make_shared<KQLoginViewController>(), true);
}

void KQPersonalCentre::changeUserIcon() {
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        sendVisitorToLogin();
        return;
    }
    // Made at the first tap and kept for later ones.
    if (!chooser_) {
        // The screen owns the chooser, so a strong capture in its block would keep the two alive
        // through each other.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        chooser_ = KQPhotoChooser::make(
            *this, [weak](std::shared_ptr<const ui::Image> image, const std::string& name) {
                if (auto self = std::static_pointer_cast<Screen>(weak.lock()))
                    self->savePortrait(std::move(image), name);
            });
    }
    chooser_->open();
}

void KQPersonalCentre::savePortrait(std::shared_ptr<const ui::Image> image, const std::string& fileName) {
    // The new picture shows at once and stays while it goes up: the old one still on its way,
    // or asked for again by the member record's answer, no longer takes its place. An upload
    // that does not go through puts back what showed.
    ui::ImageLoader::shared().cancelImageLoads(*icon_);
    // Captured by the failure block, which puts it back.
    auto previous = icon_->image();
    icon_->setImage(image);
    // Also serves to tell uploads apart, as both blocks compare their image with it. If picture A
    // is followed by B before A is done, a failure of A finds B here and returns without touching
    // the portrait.
    portraitGoingUp_ = image;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQPortraitUpload::savePortrait(
        *this, image, fileName,
        [weak, image](const std::string&) {
            auto self = std::static_pointer_cast<Screen>(weak.lock());
            if (!self) return;
            // Cleared before the refresh, so that the setupView() after its answer may load the
            // portrait from the new record. If a later upload is still running, the mark stays and
            // that picture keeps its place.
            if (self->portraitGoingUp_ == image) self->portraitGoingUp_ = nullptr;
            self->updateUserInfo();
        },
        [weak, image, previous] {
            auto self = std::static_pointer_cast<Screen>(weak.lock());
            if (!self || self->portraitGoingUp_ != image) return;
            self->portraitGoingUp_ = nullptr;
            // Unless another picture has taken its place meanwhile.
            if (self->icon_->image() == image) self->icon_->setImage(previous);
        });
}

void KQPersonalCentre::goJinbi() {
    pushInitialScene("WealthDetailsViewController");
}

void KQPersonalCentre::goJingyan() {
    pushInitialScene("ExperienceDetailsViewController");
}

void KQPersonalCentre::goGuanzhu() {
    pushFocusAndFans("关注", "GetMyAttentionUserInfo");
}

void KQPersonalCentre::goFans() {
    pushFocusAndFans("粉丝", "GetMyFansUserInfo");
}

// Opens the home page of the signed-in user, whose id is handed over before the push. As in
// pushFocusAndFans(), the cast covers a missing storyboard or scene too.
void KQPersonalCentre::goStatus() {
    auto board = ui::Storyboard::storyboardWithName("KQPersonalHomePageController");
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    auto page = std::dynamic_pointer_cast<KQShowsHomePage>(screen);
    if (!page) return;
    auto account = KQAccountTool::account();
    page->setHomeID(account ? account->UserId : std::string());
    push(screen);
}

// The text comes from the stored account; with none, a tap does nothing. The alert has no
// delegate, because closing it leads nowhere.
void KQPersonalCentre::infoProportionClick() {
    auto account = KQAccountTool::account();
    const std::string info = account ? account->showInfo.value_or("") : "";
    if (info.empty()) return;
    ui::AlertView::make("", info, {}, "确定", {})->show();
}

// Rows are numbered within the service section in the order of addServiceSection(): 0 is "疯狂抽奖"
// and 5 is "关于宽桥轩". Other numbers are ignored.
void KQPersonalCentre::selectServiceRow(int row) {
    switch (row) {
        case 0:
            pushScene(storyboard_, "CrazyLotteryViewController");
            break;
        case 1:
            push(std::make_shared<KQHelpViewController>());
            break;
        case 2:
            pushScene(storyboard_, "KQAdviseController");
            break;
        // The braces end chat's scope before the next label; without them the switch would jump
        // past its initialization, which C++ does not allow.
        case 3: {
            auto chat = std::make_shared<VXConversationViewController>();
            chat->setTitle(kServiceName);
            chat->setUserName(kServiceName);
            // Target and conversation type together select the customer service chat, and both are
            // set before the screen is pushed.
            chat->setTargetId(kServiceTargetId);
            chat->setConversationType(VXConversationTypeCustomerService);
            push(chat);
            break;
        }
        case 4:
            // Passes shared ownership of this page instead of pushing a screen, so the helper can
            // present from it.
            ShareHelper::shareAppWithViewController(shared_from_this());
            break;
        case 5:
            pushScene(storyboard_, "KQAboutController");
            break;
        default:
            break;
    }
}
