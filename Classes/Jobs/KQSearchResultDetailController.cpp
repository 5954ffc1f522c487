/*
 * Shows one position in two tabs, the position itself and its company, with a title switch between
 * them and a tool bar to collect, share, and apply or call. open hands over the record before the
 * screen is pushed, and viewDidLoad builds both tabs from it at once, so switching only shows and
 * hides them. The tool bar height is settled first because both tabs are laid out around it.
 * Collecting and applying go through sendMark, which changes the buttons only after the backend
 * has accepted; the shared record itself is not updated here.
 */
#include "Classes/Jobs/KQSearchResultDetailController.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "Classes/Jobs/KQCompanyInfo.h"
#include "Classes/Jobs/KQFuliView.h"
#include "Classes/Jobs/KQPositionContact.h"
#include "Classes/Jobs/KQPositionInfo.h"
#include "Classes/Jobs/KQPositionTab.h"
#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQButton.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

namespace {

// The record's collect and apply marks are texts and are compared exactly: a missing value or
// another spelling such as "true" counts as not set.
constexpr const char* kTrue = "True";

}  // namespace

std::optional<std::string> KQSearchResultDetailController::pageName() const {
    return kPageName;
}

void KQSearchResultDetailController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQSearchResultDetailController>(); });
}

void KQSearchResultDetailController::open(ui::ViewController& list,
                                          std::shared_ptr<KQSearResultModel> model) {
    auto navigation = list.navigationController();
    // Without a navigation controller there is nowhere to show the screen, so none is made.
    if (!navigation) return;
    auto detail = std::make_shared<KQSearchResultDetailController>();
    // The record must be set before the push, because viewDidLoad builds the views from it and
    // does not look at it again for later changes.
    detail->setModel(std::move(model));
    navigation->pushViewController(detail, true);
}

void KQSearchResultDetailController::viewDidLoad() {
    // An empty record stands in when none was given, so the methods below can dereference model_
    // without testing it. Its missing fields then show or go out as empty texts.
    if (!model_) model_ = std::make_shared<KQSearResultModel>();
    view()->setBackgroundColor(ui::Color::groupTableViewBackground());
    buildTitleSwitch();
    auto account = KQAccountTool::account();
    // Only an account whose UserType is "0" gets the tool bar. With no account or another type the
    // height is 0 and the tabs have no bar to leave room for. The height must be set before
    // buildToolBar and both tab builders, which all read it.
    if (account && account->UserType == "0") {
        toolBarHeight_ = kToolBarHeight;
        buildToolBar();
    } else {
        toolBarHeight_ = 0;
    }
    buildPositionTab();
    buildCompanyTab();
    sendReadCount();
}

// --- Building

void KQSearchResultDetailController::buildTitleSwitch() {
    auto titleView = std::make_shared<ui::View>(ui::Rect::make(0, 0, 101, 26));
    // Each row describes one button of the switch, and slot points to the member that will refer
    // to it, so a single loop can build both and fill zw_ and gs_.
    struct Segment {
        const char* outlet;
        const char* title;
        const char* image;
        const char* selectedImage;
        double x;
        double width;
        std::weak_ptr<ui::Button>* slot;
    };
    const Segment segments[] = {
        {"zw", "职位", "segment_zhiwei", "segment_zhiwei_selected", 0, 55, &zw_},
        {"gs", "公司", "segment_gongsi", "segment_gongsi_selected", 55, 56, &gs_},
    };
    int tag = 0;
    for (const auto& segment : segments) {
        auto button = std::make_shared<KQButton>(ui::Rect::make(segment.x, 0, segment.width, 30));
        button->setAccessibilityLabel(segment.outlet);
        // The tags follow the order of the table: 0 for the position, 1 for the company. change
        // decides by them, so the rows must not be swapped.
        button->setTag(tag++);
        button->adjustsImageWhenHighlighted = false;
        button->adjustsImageWhenDisabled = false;
        button->setBackgroundImage(ui::Image::named(segment.image), ui::ControlStateNormal);
        button->setBackgroundImage(ui::Image::named(segment.selectedImage), ui::ControlStateSelected);
        // The images are frames only: the segment names itself.
        button->setTitle(segment.title);
        button->setTitleColor(ui::Color::white());
        button->setTitleColor(ui::Color::rgb255(19, 181, 177), ui::ControlStateSelected);
        button->titleLabel()->setFont(ui::Font::systemFont(14));
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQSearchResultDetailController::change));
        // The title view keeps the button alive. The member assigned below is only a weak
        // reference and would be empty after this round of the loop without that owner.
        titleView->addSubview(button);
        *segment.slot = button;
    }
    // The position tab starts as the selected one, which fits buildCompanyTab hiding its scroll
    // view.
    zw()->setSelected(true);
    navigationItem().titleView = titleView;
}

void KQSearchResultDetailController::buildToolBar() {
    auto& root = *view();
    const auto bounds = root.bounds();
    // The bar lies along the bottom edge: on a view 667 high with a bar of 49, for example, it
    // would start at 618.
    auto bar = std::make_shared<ui::View>(
        ui::Rect::make(0, bounds.height() - toolBarHeight_, bounds.width(), toolBarHeight_));
    bar->setAccessibilityLabel("toolBar");
    bar->setBackgroundColor(ui::Color::rgb255(214, 215, 216));
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    root.addSubview(bar);
    toolBar_ = bar;
    auto line = std::make_shared<ui::View>(ui::Rect::make(0, 0, bounds.width(), 1));
    line->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    bar->addSubview(line);

    const KQSearResultModel& item = *model_;
    auto favourite = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(20, 0, 60, toolBarHeight_));
    favourite->setAccessibilityLabel("scBtn");
    favourite->setImage(ui::Image::named("shoucang"), ui::ControlStateNormal);
    // The disabled state doubles as the sign for collected: the button shows the filled-in picture
    // and no longer takes taps. A position already collected starts that way, and scBtnClick
    // brings it about after a success.
    favourite->setImage(ui::Image::named("shoucang_selected"), ui::ControlStateDisabled);
    favourite->adjustsImageWhenHighlighted = false;
    favourite->addTarget(this, ui::ControlEventTouchUpInside,
                         KQFormControls::action(*this, &KQSearchResultDetailController::scBtnClick));
    if (item.IsCollect == kTrue) favourite->setEnabled(false);
    bar->addSubview(favourite);
    scBtn_ = favourite;

    // The button is 60 wide and ends 20 before the right edge, mirroring the collect button: at a
    // width of 320 it covers 240 to 300.
    auto share = ui::Button::make(ui::ButtonType::Custom,
                                  ui::Rect::make(bounds.width() - 20 - 60, 0, 60, toolBarHeight_));
    share->setAccessibilityLabel("fxBtn");
    share->setImage(ui::Image::named("fenxiang2"), ui::ControlStateNormal);
    share->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    // The button calls its handler with a control, but fxBtnClick takes no argument, so the small
    // lambda drops it. callPhone below is wrapped for the same reason.
    share->addTarget(this, ui::ControlEventTouchUpInside,
                     [run = KQFormControls::action(*this, &KQSearchResultDetailController::fxBtnClick)](ui::Control&) { run(); });
    bar->addSubview(share);
    fxBtn_ = share;

    // The button is centred between the other two. At a width of 320 it covers 85 to 235, which
    // leaves 5 on each side, as collect ends at 80 and share begins at 240. Below a width of 310
    // it would overlap them.
    auto main = ui::Button::make(
        ui::ButtonType::Custom, ui::Rect::make((bounds.width() - 150) / 2, 10, 150, toolBarHeight_ - 20));
    main->setAccessibilityLabel("mainBtn");
    main->setBackgroundColor(ui::Color::rgb255(59, 201, 209));
    main->setTitleColor(ui::Color::white());
    main->layer().cornerRadius = 3;
    main->setClipsToBounds(true);
    main->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
    // The record decides what the one main button does: positions that ask for a call open the
    // list of phone numbers, the others send an application.
    if (item.IsNeedCall) {
        main->setTitle("拨打电话");
        main->addTarget(this, ui::ControlEventTouchUpInside,
                        [run = KQFormControls::action(*this, &KQSearchResultDetailController::callPhone)](ui::Control&) { run(); });
    } else {
        main->setTitle("申请职位");
        main->addTarget(this, ui::ControlEventTouchUpInside,
                        KQFormControls::action(*this, &KQSearchResultDetailController::sqBtnClick));
    }
    // This comes after the choice above and so applies to both kinds of button. The title is set
    // for the disabled state only, leaving the normal title in place beneath it.
    if (item.IsApply == kTrue) {
        main->setEnabled(false);
        main->setTitle("已申请", ui::ControlStateDisabled);
    }
    bar->addSubview(main);
    mainBtn_ = main;
}

void KQSearchResultDetailController::buildPositionTab() {
    // KQPositionTab builds the whole tab from the record; the screen only keeps references to the
    // parts it returns.
    auto views = KQPositionTab::build(*view(), toolBarHeight_, "zwScrollView", model_);
    zwScrollView_ = views.scroll;
    positionInfo_ = views.info;
    fuliView_ = views.fuli;
}

void KQSearchResultDetailController::buildCompanyTab() {
    auto [scroll, content] = KQPositionTab::scrollView(*view(), toolBarHeight_, "gsScrollView");
    // Both tabs take the same area, so the company starts hidden until change shows it.
    scroll->setHidden(true);
    gsScrollView_ = scroll;
    const double width = content->bounds().width();

    auto company = KQCompanyInfo::loadFromNib();
    company->setFrame(ui::Rect::make(0, 0, width, KQCompanyInfo::kHeight));
    content->addSubview(company);
    company->setModel(model_);
    companyInfo_ = company;

    // The block starts with height 0 because its size depends on the introduction text, which is
    // measured further down. Its top is 10 below the company's own block.
    auto block = std::make_shared<ui::View>(ui::Rect::make(0, company->frame().maxY() + 10, width, 0));
    block->setBackgroundColor(ui::Color::white());
    block->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    content->addSubview(block);
    auto heading = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(16, 15, 100, 20));
    heading->setAccessibilityLabel("companyIntroTitle");
    heading->setTitle(" 公司介绍");
    heading->setTitleColor(ui::Color::lightGray());
    heading->titleLabel()->setFont(ui::Font::systemFont(12));
    heading->setImage(ui::Image::named("info_icon"), ui::ControlStateNormal);
    heading->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
    block->addSubview(heading);

    const std::string text = Des::addNewLine(model_->CompanyInformation.value_or(""));
    // The size has to match the 13 given to the label below, since the height is worked out with
    // this font.
    const auto font = ui::Font::systemFont(13);
    // The measured height is rounded up to a whole number and given 10 more: 47.2 becomes 48 + 10
    // = 58.
    const double height = std::ceil(Des::sizeWithFont(text, font, width - 32).height) + 10;
    auto intro = KQFormControls::label(*block, "companyInformation",
                                       ui::Rect::make(32, heading->frame().maxY() + 5, width - 48, height), 13,
                                       ui::Color::darkGray());
    // Zero lines means no limit, so the text can wrap over as many lines as it needs instead of
    // being cut after the first.
    intro->setNumberOfLines(0);
    intro->setText(text);
    // Now the block gets its real height. The heading ends at 15 + 20 = 35 and the text starts at
    // 40, so a text 58 high gives a block of 98.
    block->setFrame(ui::Rect::make(0, block->frame().y(), width, intro->frame().maxY()));
    // The bottom edge of the last block is passed on here, so this has to follow the resizing
    // above; a block added later must come before it.
    KQPositionTab::finishContent(*scroll, *content, block->frame().maxY());
}

// --- Title switch

void KQSearchResultDetailController::change(ui::Button& sender) {
    // A tap on the tab already shown does nothing. Otherwise both buttons and both scroll views
    // are set from one value, so exactly one tab is selected and visible.
    if (sender.isSelected()) return;
    const bool company = sender.tag() != 0;
    gs()->setSelected(company);
    zw()->setSelected(!company);
    zwScrollView()->setHidden(company);
    gsScrollView()->setHidden(!company);
}

// --- Requests

void KQSearchResultDetailController::sendReadCount() {
    // The account stays in a local so that the raw pointer given to accountHeaders remains valid.
    // A position without an id is sent with an empty one.
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("PositionManagementId", model_->ID.value_or(""));
    // Only the count matters; its answer changes nothing here.
    KQBackendRequest::send<KQSearchResultDetailController>(
        *this, {KQService::Center, kMemberContacts, "UpdateJobOffersReadCount", std::move(headers)}, nullptr);
}

// The visitor gate turns a push of no screen into the login screen; true when that happened.
static bool visitorGoesToLogin(ui::ViewController& screen) {
    // For a visitor the result is true even if there is no navigation controller to show the
    // login, so the callers stop in either case and send nothing.
    if (!KQAccountTool::isVisitor()) return false;
    if (auto navigation = screen.navigationController()) navigation->pushViewController(nullptr, true);
    return true;
}

void KQSearchResultDetailController::scBtnClick(ui::Button&) {
    if (visitorGoesToLogin(*this)) return;
    // The temporary account lives until the end of this statement, long enough for the headers to
    // be built from it. The pointer must not be stored for later use.
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("PositionManagementId", model_->ID.value_or(""));
    sendMark("CollectionJobs", "正在收藏", std::move(headers), [](KQSearchResultDetailController& screen) {
        KQProgressHUD::showSuccess("收藏成功");
        // The button is looked up again when the answer arrives and tested, as it is held weakly.
        // Disabling it shows the collected picture and prevents a second request.
        if (auto button = screen.scBtn()) button->setEnabled(false);
    });
}

void KQSearchResultDetailController::sqBtnClick(ui::Button&) {
    if (visitorGoesToLogin(*this)) return;
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    // An application also names the company that offers the position, which collecting does not
    // need.
    headers.emplace_back("ToCompanyId", model_->getFromCompanyId().value_or(""));
    headers.emplace_back("PositionManagementId", model_->ID.value_or(""));
    sendMark("AddReceiveCV", "正在申请", std::move(headers), [](KQSearchResultDetailController& screen) {
        // After acceptance the button takes on the same look buildToolBar gives to a position
        // applied for earlier. A refused application does not come through here, so the button
        // stays usable.
        if (auto button = screen.mainBtn()) {
            button->setEnabled(false);
            button->setTitle("已申请", ui::ControlStateDisabled);
        }
        KQProgressHUD::showSuccess("申请成功");
    });
}

void KQSearchResultDetailController::sendMark(const char* action, const char* busyText,
                                              KQBackendRequest::Headers headers,
                                              void (*accepted)(KQSearchResultDetailController&)) {
    // Shared by collecting and applying, which differ in action, busy text, headers and what
    // follows. accepted is a plain function pointer, so the lambdas passed in can't capture
    // anything and reach the screen through their parameter. The content of the answer is not
    // used.
    KQRequest request{KQService::Center, kMemberContacts, action, std::move(headers)};
    request.busyText = busyText;
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [accepted](KQSearchResultDetailController& screen, const nlohmann::json&) { accepted(screen); });
}

// --- Call and share

void KQSearchResultDetailController::callPhone() {
    // The numbers are kept in a member because the choice arrives later in clickedButtonAtIndex,
    // after this method has returned. The sheet lists the same numbers in the same order, so a
    // button's place leads back to its number.
    phones_ = KQPositionContact::splitNumbers(model_->PostPhone.value_or(""));
    // The sheet wants its delegate as another base of this class, so the shared pointer is cast
    // across to that interface and still shares ownership with the screen.
    auto self = std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this());
    auto sheet = ui::ActionSheet::make(KQPositionContact::kCallSheetTitle, self, "取消", std::nullopt, phones_);
    sheet->showInView(view().get());
}

void KQSearchResultDetailController::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
    if (buttonIndex == actionSheet.cancelButtonIndex()) return;
    // The sheet counts its buttons including others than the numbers, so the index is shifted. If
    // the first number has index 1, button 2 gives 2 - 1 = 1, the second entry of phones_.
    const int number = buttonIndex - actionSheet.firstOtherButtonIndex();
    // An index outside the list is ignored, which also covers a list without numbers.
    if (number < 0 || number >= static_cast<int>(phones_.size())) return;
    KQPositionContact::dial(phones_[static_cast<size_t>(number)]);
}

void KQSearchResultDetailController::fxBtnClick() {
    const KQSearResultModel& item = *model_;
    auto account = KQAccountTool::account();
    // The link carries the ids of the position and its company and is built first, because the
    // share texts include it. Fields missing from the record go in as empty texts.
    const std::string link =
        KQPositionContact::shareLink(account.get(), item.ID.value_or(""), item.getFromCompanyId().value_or(""));
    KQPositionContact::share(shared_from_this(),
                             KQPositionContact::shareTexts(item.CompanyName.value_or(""), item.PostName.value_or(""),
                                                           item.Payroll.value_or(""), link));
}
