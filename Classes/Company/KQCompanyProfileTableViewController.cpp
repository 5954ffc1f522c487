#include "Classes/Company/KQCompanyProfileTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

#include "Classes/Company/KQRefreshAllPositions.h"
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
#include "Classes/Kit/models/KQShowsCandidateManagement.h"
#include "Classes/Kit/models/KQShowsFollowList.h"
#include "Classes/Kit/models/KQShowsHomePage.h"
#include "Classes/Kit/models/KQShowsResumeManagement.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "Classes/Kit/widgets/ShareHelper.h"
#include "Classes/Resume/KQSignatureController.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include "Classes/Company/KQCompanyInfoEditController.h"

namespace {

constexpr double kHeaderHeight = 250;
constexpr double kProfileRowHeight = 44;
constexpr double kCountsRowHeight = 70;
constexpr double kPositionRowHeight = 60;

const ui::Color kCountRed = ui::Color::rgb255(230, 0, 18);
const ui::Color kCountGrey = ui::Color::rgb255(114, 113, 113);

using Screen = KQCompanyProfileTableViewController;

std::shared_ptr<ui::TableViewCell> captionCell(const std::string& caption) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->textLabel()->setText(caption);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

// A label that runs action when tapped (the header's counters, the signature, the completeness).
void onTap(ui::View& view, std::function<void()> action) {
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([action = std::move(action)](ui::GestureRecognizer&) { action(); }));
}

std::string levelTitle(const std::optional<std::string>& levelId) {
    char text[32];
    std::snprintf(text, sizeof text, "LV:%02d", std::atoi(levelId.value_or("").c_str()));
    return text;
}

}  // namespace

std::optional<std::string> KQCompanyProfileTableViewController::pageName() const {
    return kPageName;
}

void KQCompanyProfileTableViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<Screen>(); });
    // The rows of the contact details and the authentication open their scenes by segue.
    ui::Storyboard::registerSegue(kStoryboard, kContactSegue, kContactSegue);
    ui::Storyboard::registerSegue(kStoryboard, kAuthenSegue, kAuthenSegue);
    // The candidate screens are the talent subsystem's scenes of this storyboard.
    ui::Storyboard::registerSegue(kStoryboard, KQShowsCandidateManagement::kInterviewScene,
                                  KQShowsCandidateManagement::kInterviewScene);
    ui::Storyboard::registerSegue(kStoryboard, KQShowsCandidateManagement::kApplicantScene,
                                  KQShowsCandidateManagement::kApplicantScene);
}

KQCompanyProfileTableViewController::KQCompanyProfileTableViewController()
    : ui::TableViewController(ui::TableViewStyle::Grouped) {}

ui::Color KQCompanyProfileTableViewController::proportionColor(const std::optional<std::string>& proportion) {
    return proportion == "100" ? KQThemeColor() : ui::Color::red_();
}

ui::Color KQCompanyProfileTableViewController::countColor(const std::optional<std::string>& number) {
    return std::atoi(number.value_or("").c_str()) != 0 ? kCountRed : kCountGrey;
}

void KQCompanyProfileTableViewController::viewDidLoad() {
    setTitle(kTitle);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setShadowImage(ui::Image::withColor(ui::Color::clear()));
    buildHeader();
    buildSections();
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        infoView_->removeFromSuperview();
        loginBtn_->setHidden(false);
    } else {
        navigationItem().setRightBarButtonItem(
            Extension::itemWithTarget(this, KQFormControls::action(*this, &Screen::close), "tcdl", "tcdl"));
        loginBtn_->setHidden(true);
        setupView();
    }
    tableView()->setRefreshHeader(KQHeaderRefresh::make(KQFormControls::action(*this, &Screen::updateUserInfo)));
}

void KQCompanyProfileTableViewController::buildHeader() {
    auto table = tableView();
    const double width = table->bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(KQThemeColor());

    infoView_ = std::make_shared<ui::View>(header->bounds());
    infoView_->setAccessibilityLabel("infoView");
    infoView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    header->addSubview(infoView_);
    ui::View& info = *infoView_;

    icon_ = std::make_shared<ui::ImageView>(ui::Rect::make(15, 20, 70, 70));
    icon_->setAccessibilityLabel("icon");
    icon_->layer().cornerRadius = kIconCornerRadius;
    icon_->setClipsToBounds(true);
    icon_->setImage(ui::Image::named("morentouxiang"));
    info.addSubview(icon_);
    onTap(*icon_, KQFormControls::action(*this, &Screen::changeUserIcon));

    const double left = 100;
    name_ = KQFormControls::button(info, "name", ui::Rect::make(left, 20, width - left - 15, 24), "", nullptr);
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
    infoProportion_ = KQFormControls::label(info, "infoProportion", ui::Rect::make(15, 140, width - 30, 20), 13,
                                            ui::Color::red_());
    onTap(*infoProportion_, KQFormControls::action(*this, &Screen::infoProportionClick));

    // The five counters, each with its caption below, across the header's foot.
    struct Counter {
        const char* outlet;
        const char* caption;
        void (Screen::*action)();
        std::shared_ptr<ui::Label>* label;
    };
    const Counter counters[] = {
        {"jinbi", "金币", &Screen::goJinbi, &jinbi_},        {"jingyan", "经验", &Screen::goJingyan, &jingyan_},
        {"guanzhu", "关注", &Screen::goGuanzhu, &guanzhu_}, {"fans", "粉丝", &Screen::goFans, &fans_},
        {"status", "动态", &Screen::goStatus, &status_},
    };
    const double columnWidth = width / 5;
    for (int i = 0; i < 5; ++i) {
        const Counter& counter = counters[i];
        const double x = columnWidth * i;
        *counter.label = KQFormControls::label(info, counter.outlet, ui::Rect::make(x, 180, columnWidth, 24), 16,
                                               ui::Color::white(), ui::TextAlignment::Center);
        onTap(**counter.label, KQFormControls::action(*this, counter.action));
        KQFormControls::label(info, std::string(counter.outlet) + "Caption", ui::Rect::make(x, 206, columnWidth, 20),
                              12, ui::Color::white(), ui::TextAlignment::Center)
            ->setText(counter.caption);
    }

    loginBtn_ = KQFormControls::button(*header, "loginBtn", ui::Rect::make((width - 160) / 2, 100, 160, 44),
                                       "登录/注册", KQFormControls::action(*this, &Screen::toLogin));
    loginBtn_->setTitleColor(ui::Color::white());
    loginBtn_->layer().cornerRadius = 6;
    loginBtn_->setBackgroundColor(ui::Color::rgb255(247, 226, 23));
    table->setTableHeaderView(header);
}

void KQCompanyProfileTableViewController::buildSections() {
    const double width = tableView()->bounds().width();
    auto countLabelIn = [](ui::View& parent, const std::string& outlet, const ui::Rect& frame, double size,
                           const ui::Color& color) {
        return KQFormControls::label(parent, outlet, frame, size, color, ui::TextAlignment::Center);
    };

    addStaticSection();
    auto management = addStaticCell(captionCell("简历管理"));
    applyMessage_ = management->detailTextLabel();
    applyMessage_->setAccessibilityLabel("applyMessage");
    auto counts = std::make_shared<ui::TableViewCell>();
    counts->selectionStyle = ui::TableViewCellSelectionStyle::None;
    struct Count {
        const char* outlet;
        void (Screen::*action)();
        std::shared_ptr<ui::Label>* number;
        std::shared_ptr<ui::Label>* text;
    };
    const Count columns[] = {
        {"Pending", &Screen::PendingClick, &PendingN_, &PendingD_},
        {"interview", &Screen::interviewClick, &interviewN_, &interviewD_},
        {"allResumes", &Screen::allResumesClick, &allResumesN_, &allResumesD_},
    };
    const double third = width / 3;
    for (int i = 0; i < 3; ++i) {
        const Count& column = columns[i];
        auto control = KQFormControls::button(*counts->contentView(), std::string(column.outlet) + "Btn",
                                              ui::Rect::make(third * i, 0, third, kCountsRowHeight), "",
                                              KQFormControls::action(*this, column.action));
        *column.number = countLabelIn(*control, std::string(column.outlet) + "N", ui::Rect::make(0, 10, third, 26),
                                      20, kCountGrey);
        *column.text = countLabelIn(*control, std::string(column.outlet) + "D", ui::Rect::make(0, 38, third, 20),
                                    13, kCountGrey);
        (*column.number)->setUserInteractionEnabled(false);
        (*column.text)->setUserInteractionEnabled(false);
    }
    addStaticCell(counts, kCountsRowHeight);

    addStaticSection();
    addStaticCell(captionCell("企业信息"));
    auto positions = std::make_shared<ui::TableViewCell>();
    positions->selectionStyle = ui::TableViewCellSelectionStyle::None;
    const double half = width / 2;
    auto manage = KQFormControls::button(*positions->contentView(), "positionManagement",
                                         ui::Rect::make(0, 0, half, kPositionRowHeight), "",
                                         KQFormControls::action(*this, &Screen::positionManagement));
    countLabelIn(*manage, "positionManagementCaption", ui::Rect::make(0, 8, half, 22), 15, ui::Color::darkGray())
        ->setText("职位管理");
    positionManagementMsg_ =
        countLabelIn(*manage, "positionManagementMsg", ui::Rect::make(0, 32, half, 20), 12, kCountGrey);
    auto refresh = KQFormControls::button(*positions->contentView(), "refreshPosition",
                                          ui::Rect::make(half, 0, half, kPositionRowHeight), "",
                                          KQFormControls::action(*this, &Screen::refreshPosition));
    countLabelIn(*refresh, "refreshPositionCaption", ui::Rect::make(0, 8, half, 22), 15, ui::Color::darkGray())
        ->setText("刷新职位");
    countLabelIn(*refresh, "refreshPositionMsg", ui::Rect::make(0, 32, half, 20), 12, kCountGrey)
        ->setText("一键刷新全部职位");
    for (auto& view : manage->subviews()) view->setUserInteractionEnabled(false);
    for (auto& view : refresh->subviews()) view->setUserInteractionEnabled(false);
    addStaticCell(positions, kPositionRowHeight);
    addStaticCell(captionCell("联系方式"))->segueIdentifier = kContactSegue;
    addStaticCell(captionCell("资质认证"))->segueIdentifier = kAuthenSegue;
    addStaticCell(captionCell("面试管理"))->segueIdentifier = KQShowsCandidateManagement::kInterviewScene;
    addStaticCell(captionCell("求职者管理"))->segueIdentifier = KQShowsCandidateManagement::kApplicantScene;

    addStaticSection();
    for (const char* caption : {"疯狂抽奖", "使用帮助", "意见反馈", "联系客服", "分享应用", "关于宽桥轩"})
        addStaticCell(captionCell(caption), kProfileRowHeight);
}

std::shared_ptr<ui::Label> KQCompanyProfileTableViewController::countLabel(const std::string& outlet) const {
    const std::pair<const char*, const std::shared_ptr<ui::Label>*> labels[] = {
        {"applyMessage", &applyMessage_},   {"PendingN", &PendingN_},     {"PendingD", &PendingD_},
        {"interviewN", &interviewN_},       {"interviewD", &interviewD_}, {"allResumesN", &allResumesN_},
        {"allResumesD", &allResumesD_},     {"positionManagementMsg", &positionManagementMsg_},
    };
    for (const auto& [name, label] : labels)
        if (outlet == name) return *label;
    return nullptr;
}

void KQCompanyProfileTableViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setShadowImage(ui::Image::withColor(ui::Color::clear()));
    auto account = KQAccountTool::account();
    const std::string signature = account ? account->Signature.value_or("") : "";
    signature_->setText(signature.empty() ? kSignaturePlaceholder : signature);
    signature_->setTextColor(ui::Color::white());
    updateUserInfo();
    loadProportion();
}

void KQCompanyProfileTableViewController::checkNews() {
    loadProportion();
}

void KQCompanyProfileTableViewController::setupView() {
    auto account = KQAccountTool::account();
    if (!account || !isViewLoaded()) return;
    if (account->HeadPortraitPath && !account->HeadPortraitPath->empty()) {
        auto placeholder = icon_->image() ? icon_->image() : ui::Image::named("morentouxiang");
        KQLoadeRemoteImage::kq_setImageWithURLString(*icon_, *account->HeadPortraitPath, placeholder);
    }
    leval_->setTitle(levelTitle(account->LevelId));
    levalName_->setText("等级：" + account->LevelName.value_or(""));
    name_->setTitle(account->LoginName.value_or(""));

    infoProportion_->setText("完整度: " + account->proportion.value_or("0") + "%");
    infoProportion_->setTextColor(proportionColor(account->proportion));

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

void KQCompanyProfileTableViewController::endRefreshing() {
    if (!isViewLoaded()) return;
    if (auto header = tableView()->refreshHeader()) header->endRefreshing();
}

void KQCompanyProfileTableViewController::updateUserInfo() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("type", account ? std::optional(account->UserType) : std::nullopt);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQBackendRequest::post(
        KQService::Center, "MemberContacts", "GetMemberInfo", headers,
        [weak, account](const nlohmann::json& envelope) {
            auto self = std::static_pointer_cast<Screen>(weak.lock());
            if (!KQBackendRequest::accepted(envelope)) {
                KQBackendRequest::showRefusal(envelope);
                if (self) self->endRefreshing();
                return;
            }
            // The backend's record replaces the account; only the password is carried over,
            // and only onto the account it was asked for.
            KQAccount fresh = base::recordFromJson<KQAccount>(KQBackendRequest::lastUserInfo(envelope));
            auto saved =
                KQAccountTool::updateAccountIfStillStored(account.get(), [&fresh](KQAccount& stored) {
                    fresh.passwd = stored.passwd;
                    // Whether it is a visitor's is the device's knowledge, not the backend's.
                    fresh.visitor = stored.visitor;
                    stored = std::move(fresh);
                });
            if (self) {
                if (saved) self->setupView();
                self->endRefreshing();
            }
            if (saved) KQChatService::updateSelfUserModel(*saved);
        },
        [weak] {
            KQProgressHUD::showNotNetWork();
            if (auto self = std::static_pointer_cast<Screen>(weak.lock())) self->endRefreshing();
        });
}

void KQCompanyProfileTableViewController::loadProportion() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("UserType", account ? std::optional(account->UserType) : std::nullopt);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQBackendRequest::post(
        KQService::Home, "HomeContacts", "GetProportion", headers,
        [weak](const nlohmann::json& envelope) {
            auto self = std::static_pointer_cast<Screen>(weak.lock());
            // Before the view is loaded (the tab bar's checkNews) only the badge takes effect.
            const bool shown = self && self->isViewLoaded();
            if (!KQBackendRequest::accepted(envelope)) {
                if (shown) {
                    KQBackendRequest::showRefusal(envelope);
                    self->endRefreshing();
                }
                return;
            }
            const auto model = KQResumeProportionModel::fromJson(KQBackendRequest::lastUserInfo(envelope));
            if (shown) {
                self->updateResumeProportionWithModel(model);
                self->endRefreshing();
            }
            KQUnreadMessagesCount::shareInstance().setMyCount(model.MySelfCount);
        },
        [weak] {
            auto self = std::static_pointer_cast<Screen>(weak.lock());
            if (!self || !self->isViewLoaded()) return;
            KQProgressHUD::showNotNetWork();
            self->endRefreshing();
        });
}

void KQCompanyProfileTableViewController::updateResumeProportionWithModel(const KQResumeProportionModel& model) {
    const std::pair<std::shared_ptr<ui::Label>, std::optional<std::string>> numbers[] = {
        {PendingN_, model.WaitHandleN()}, {interviewN_, model.IntervieN()}, {allResumesN_, model.ResumeBankN()}};
    for (const auto& [label, number] : numbers) {
        label->setText(number.value_or(""));
        label->setTextColor(countColor(number));
    }
    PendingD_->setText(model.WaitHandleD().value_or(""));
    interviewD_->setText(model.IntervieD().value_or(""));
    allResumesD_->setText(model.ResumeBankD().value_or(""));
    applyMessage_->setText(model.Employment.value_or(""));
    positionManagementMsg_->setText(model.Companynum.value_or(""));
    // The row lays its detail text out again.
    if (auto row = staticCellAtIndexPath(ui::IndexPath::forRow(0, kResumeSection))) {
        row->setNeedsLayout();
        row->layoutIfNeeded();
    }
}

// --- Where the actions lead.

void KQCompanyProfileTableViewController::push(std::shared_ptr<ui::ViewController> screen) {
    auto navigation = navigationController();
    if (screen && navigation) navigation->pushViewController(std::move(screen), true);
}

void KQCompanyProfileTableViewController::sendVisitorToLogin() {
    if (auto navigation = navigationController()) navigation->pushViewController(nullptr, true);
}

void KQCompanyProfileTableViewController::pushScene(const std::string& storyboard, const std::string& scene) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    push(board ? board->instantiateViewControllerWithIdentifier(scene) : nullptr);
}

void KQCompanyProfileTableViewController::pushInitialScene(const std::string& storyboard) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    push(board ? board->instantiateInitialViewController() : nullptr);
}

void KQCompanyProfileTableViewController::pushResumeManagement(int index) {
    auto board = ui::Storyboard::storyboardWithName(KQShowsResumeManagement::kStoryboard);
    auto screen =
        board ? board->instantiateViewControllerWithIdentifier(KQShowsResumeManagement::kScene) : nullptr;
    if (auto* lists = dynamic_cast<KQShowsResumeManagement*>(screen.get())) lists->setInitViewIndex(index);
    push(screen);
}

void KQCompanyProfileTableViewController::pushFocusAndFans(const std::string& title, const std::string& action) {
    auto board = ui::Storyboard::storyboardWithName(KQShowsFollowList::kStoryboard);
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    auto* list = dynamic_cast<KQShowsFollowList*>(screen.get());
    if (!list) return;
    auto account = KQAccountTool::account();
    list->setDynamicOwnerUserId(account ? account->UserId : std::string());
    list->setTitleStr(title);
    list->setUrlStr(KQCommunityServiceURL() + "/api/CommunityContacts/" + action);
    push(screen);
}

void KQCompanyProfileTableViewController::close() {
    pushScene("Settings", "LoginOutController");
}

void KQCompanyProfileTableViewController::toLogin() {
    // Signing out logs the messaging kit out as well.
    auto navigation = KQSignOut::signOut(*this, std::make_shared<KQEntranceViewController>());
    if (navigation) navigation->pushViewController(std::make_shared<KQLoginViewController>(), true);
}

void KQCompanyProfileTableViewController::changeUserIcon() {
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        sendVisitorToLogin();
        return;
    }
    if (!chooser_) {
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        chooser_ = KQPhotoChooser::make(*this, [weak](std::shared_ptr<const ui::Image> image, const std::string& name) {
            if (auto self = std::static_pointer_cast<Screen>(weak.lock())) self->savePortrait(std::move(image), name);
        });
    }
    chooser_->open();
}

void KQCompanyProfileTableViewController::savePortrait(std::shared_ptr<const ui::Image> image,
                                                       const std::string& fileName) {
    // The new logo shows at once; an upload that does not go through puts the old one back.
    auto previous = icon_->image();
    icon_->setImage(image);
    std::weak_ptr<ui::ImageView> weakIcon = icon_;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQPortraitUpload::savePortrait(
        image, fileName,
        [weak](const std::string&) {
            if (auto self = std::static_pointer_cast<Screen>(weak.lock())) self->updateUserInfo();
        },
        [weakIcon, image, previous] {
            auto shown = weakIcon.lock();
            // Unless another picture has taken its place meanwhile.
            if (shown && shown->image() == image) shown->setImage(previous);
        });
}

void KQCompanyProfileTableViewController::changeSignature() {
    push(std::make_shared<KQSignatureController>());
}

void KQCompanyProfileTableViewController::goJinbi() {
    pushInitialScene("WealthDetailsViewController");
}

void KQCompanyProfileTableViewController::goJingyan() {
    pushInitialScene("ExperienceDetailsViewController");
}

void KQCompanyProfileTableViewController::goGuanzhu() {
    pushFocusAndFans("关注", "GetMyAttentionUserInfo");
}

void KQCompanyProfileTableViewController::goFans() {
    pushFocusAndFans("粉丝", "GetMyFansUserInfo");
}

void KQCompanyProfileTableViewController::goStatus() {
    auto board = ui::Storyboard::storyboardWithName("KQPersonalHomePageController");
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    auto page = std::dynamic_pointer_cast<KQShowsHomePage>(screen);
    if (!page) return;
    auto account = KQAccountTool::account();
    page->setHomeID(account ? account->UserId : std::string());
    push(screen);
}

void KQCompanyProfileTableViewController::infoProportionClick() {
    auto account = KQAccountTool::account();
    const std::string info = account ? account->showInfo.value_or("") : "";
    if (info.empty()) return;
    ui::AlertView::make("", info, {}, "确定", {})->show();
}

void KQCompanyProfileTableViewController::PendingClick() {
    pushResumeManagement(KQShowsResumeManagement::kPending);
}

void KQCompanyProfileTableViewController::interviewClick() {
    pushResumeManagement(KQShowsResumeManagement::kInterviews);
}

void KQCompanyProfileTableViewController::allResumesClick() {
    pushResumeManagement(KQShowsResumeManagement::kAllResumes);
}

void KQCompanyProfileTableViewController::positionManagement() {
    pushScene(kStoryboard, "KQPositonManageController");
}

void KQCompanyProfileTableViewController::refreshPosition() {
    KQRefreshAllPositions::refreshPosition(shared_from_this());
}

void KQCompanyProfileTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == kResumeSection && indexPath.row == 0) {
        pushResumeManagement(KQShowsResumeManagement::kPending);
    } else if (indexPath.section == kCompanySection && indexPath.row == 0) {
        push(std::make_shared<KQCompanyInfoEditController>());
    } else if (indexPath.section == kServiceSection) {
        switch (indexPath.row) {
            case 0:
                pushScene(kStoryboard, "CrazyLotteryViewController");
                break;
            case 1:
                push(std::make_shared<KQHelpViewController>());
                break;
            case 2:
                pushScene(kStoryboard, "KQAdviseController");
                break;
            case 3: {
                auto chat = std::make_shared<VXConversationViewController>();
                chat->setTitle(kServiceName);
                chat->setUserName(kServiceName);
                chat->setTargetId(kServiceTargetId);
                chat->setConversationType(VXConversationTypeCustomerService);
                push(chat);
                break;
            }
            case 4:
                ShareHelper::shareAppWithViewController(shared_from_this());
                break;
            case 5:
                pushScene(kStoryboard, "KQAboutController");
                break;
            default:
                break;
        }
    }
}
