/*
 * Loads one position's record and shows it in two tabs, the position and its company, switched by
 * two buttons in the navigation bar. Loading the view sends the request; an accepted answer fills
 * model_, builds the buttons and opens the position tab through the same method a tap uses. That
 * method makes a missing tab, hands it the shared record and then shows one view and hides the
 * other. The record must be in place before a tab is made, because addTab passes it on as it
 * stands.
 */
#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQCompanyDetailsController.h"
#include "Classes/Jobs/KQPositionDetailsController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQButton.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

namespace {

// Scene identifiers that addTab looks up in the container's storyboard. They must match the names
// the two tab controllers register.
constexpr const char* kPositionScene = "KQPositionDetailsController";
constexpr const char* kCompanyScene = "KQCompanyDetailsController";

// The tag is what change() goes by: 0 for the position, 1 for the company. The selected picture's
// name is derived from the normal one, so "segment_gongsi" also needs "segment_gongsi_selected".
std::shared_ptr<KQButton> segmentButton(int tag, ui::Rect frame, const std::string& title,
                                        const std::string& image) {
    auto button = std::make_shared<KQButton>(frame);
    button->setTag(tag);
    button->setAccessibilityLabel(tag == 0 ? "zw" : "gs");
    button->setTitle(title);
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->setTitleColor(KQThemeColor(), ui::ControlStateSelected);
    button->setBackgroundImage(ui::Image::named(image), ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::named(image + "_selected"), ui::ControlStateSelected);
    return button;
}

}  // namespace

// Has to run before this screen is opened by name and before addTab looks for a tab's scene.
void KQPositionAndCompanyDetailsController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(
        kStoryboard, [] { return std::make_shared<KQPositionAndCompanyDetailsController>(); });
    KQPositionDetailsController::registerScene();
    KQCompanyDetailsController::registerScene();
}

void KQPositionAndCompanyDetailsController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    loadDetails();
}

// Called once, from viewDidLoad, so the position's id and IsAdd must be set before the view loads;
// setting them later does not load again.
void KQPositionAndCompanyDetailsController::loadDetails() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("PositionManagementId", PositionManagementId_);
    headers.emplace_back("IsAdd", IsAdd_);
    KQRequest request{KQService::Center, "MemberContacts", "GetPositionDetails", std::move(headers)};
    request.busyText = kLoadingText;
    KQBackendRequest::send(*this, std::move(request),
                           [](KQPositionAndCompanyDetailsController& screen, const KQAnswer& answer) {
                               // Without a network there is no envelope to judge, so the request
                               // is ended here. The other outcomes go on to detailsAnswered, which
                               // tells acceptance from refusal.
                               if (answer.outcome == KQRequestOutcome::NoNetwork)
                                   return KQBackendRequest::end(answer);
                               screen.detailsAnswered(answer.envelope);
                           });
}

void KQPositionAndCompanyDetailsController::detailsAnswered(const nlohmann::json& envelope) {
    // On a refusal model_ stays null and no buttons are made, so no tab can be opened without a
    // record.
    if (!KQBackendRequest::accepted(envelope)) {
        KQProgressHUD::showError(KQBackendRequest::message(envelope));
        return;
    }
    // One record for the container's life: a second answer would not replace the tabs' record.
    if (model_) return;
    // Stored before setupTitleView, which opens the first tab at once and needs the record by
    // then.
    model_ = std::make_shared<KQPositionDetailsModel>(
        base::recordFromJson<KQPositionDetailsModel>(KQBackendRequest::lastUserInfo(envelope)));
    setupTitleView();
}

void KQPositionAndCompanyDetailsController::setupTitleView() {
    auto titleView = std::make_shared<ui::View>(ui::Rect::make(0, 0, 101, 26));
    titleView->setAccessibilityLabel("titleView");
    auto zw = segmentButton(0, ui::Rect::make(0, 0, 55, 30), "职位", "segment_zhiwei");
    auto gs = segmentButton(1, ui::Rect::make(55, 0, 56, 30), "公司", "segment_gongsi");
    // Both buttons share one action, which tells them apart by tag.
    for (const auto& button : {zw, gs}) {
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQPositionAndCompanyDetailsController::change));
        titleView->addSubview(button);
    }
    zw_ = zw;
    gs_ = gs;
    navigationItem().titleView = titleView;
    // The title view is set when the answer comes, by which time the bar may already be showing
    // this item, so it is told to sync.
    if (auto navigation = navigationController()) navigation->navigationBar()->syncItems();
    // Opens the position tab as a tap would. It works because the button is not yet selected and
    // zw_ and gs_ are already set; otherwise change() would return early.
    change(*zw);
}

// A tap on the selected segment does nothing. For a first tap on the company segment, tag 1 makes
// company true, the company tab is made, gs becomes selected and zw not, and the position's view
// is hidden.
void KQPositionAndCompanyDetailsController::change(ui::Button& sender) {
    if (sender.isSelected()) return;
    // Ends any text entry in the tab that is about to be hidden.
    view()->endEditing(true);
    auto zw = this->zw();
    auto gs = this->gs();
    if (!zw || !gs) return;
    const bool company = sender.tag() == 1;
    // An empty weak pointer means the tab has not been made. If addTab returns null the pointer
    // stays empty, and a later switch to that segment tries again.
    if (company && !gsView()) gsView_ = addTab(kCompanyScene);
    if (!company && !zwView()) zwView_ = addTab(kPositionScene);
    gs->setSelected(company);
    zw->setSelected(!company);
    if (auto position = zwView()) position->setHidden(company);
    if (auto companyView = gsView()) companyView->setHidden(!company);
}

// Returns null when the storyboard or the scene is not found; change() then has no view to show
// for that segment.
std::shared_ptr<ui::View> KQPositionAndCompanyDetailsController::addTab(const char* scene) {
    auto board = ui::Storyboard::storyboardWithName(kStoryboard);
    auto tab = board ? board->instantiateViewControllerWithIdentifier(scene) : nullptr;
    if (!tab) return nullptr;
    // The scene's type decides which cast succeeds. The record is set before tab->view() is asked
    // for, so a tab that reads it while its view loads finds it there.
    if (auto* position = dynamic_cast<KQPositionDetailsController*>(tab.get())) position->setModel(model_);
    if (auto* company = dynamic_cast<KQCompanyDetailsController*>(tab.get())) company->setModel(model_);
    // The child is added before its view goes into this one, and told of its new parent
    // afterwards. The hierarchy then keeps the tab alive, as this class holds the tab's view only
    // weakly.
    addChildViewController(tab);
    auto tabView = tab->view();
    tabView->setFrame(view()->bounds());
    tabView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(tabView);
    tab->didMoveToParentViewController(this);
    // Made while the container shows: the tab comes into view now. Later appearances reach it
    // with the container's.
    if (isVisible()) {
        tab->beginAppearance(true, false);
        tab->endAppearance(false);
    }
    return tabView;
}
