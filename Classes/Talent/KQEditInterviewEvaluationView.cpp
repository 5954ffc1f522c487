/*
 * Builds the evaluation overlay in code and sends what the company enters in it. loadFromNib
 * registers fromNib as the builder, which lays out the panel and ties the buttons to ok and back
 * and the stars to the overlay as their delegate. ok checks the text, posts the evaluation and,
 * once it is accepted, calls okBlock_ and then back. The host's swipe-back gesture is state shared
 * with the screen below: moving the stars turns it off and back turns it on.
 */
#include "Classes/Talent/KQEditInterviewEvaluationView.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQInterviewEvaluation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr const char* kAppraiseAction = "RecruitmentAppraiseMark";
constexpr double kEditEvaluationInset = 20;
constexpr double kEditEvaluationPanelHeight = 280;

}  // namespace

std::shared_ptr<KQEditInterviewEvaluationView> KQEditInterviewEvaluationView::loadFromNib() {
    // The builder is registered on first use only; later loads find the name already taken.
    if (!ui::Nib::isRegistered(kNibName))
        ui::Nib::registerNib(kNibName, &KQEditInterviewEvaluationView::fromNib);
    // The nib hands out a plain view, so the cast gives null if its root is of another type.
    return std::dynamic_pointer_cast<KQEditInterviewEvaluationView>(ui::Nib::loadNibNamed(kNibName));
}

std::shared_ptr<ui::View> KQEditInterviewEvaluationView::fromNib() {
    const auto screen = ui::Screen::main().bounds();
    auto view = std::make_shared<KQEditInterviewEvaluationView>(screen);
    view->setAccessibilityLabel("editInterviewEvaluationView");
    view->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    view->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    const double panelWidth = screen.width() - 2 * kEditEvaluationInset;
    // Centred on the screen: at 375 by 667 the panel is 335 wide and starts at x 20, y 193.5.
    auto panel = std::make_shared<ui::View>(ui::Rect::make(kEditEvaluationInset,
                                                           (screen.height() - kEditEvaluationPanelHeight) / 2,
                                                           panelWidth, kEditEvaluationPanelHeight));
    panel->setAccessibilityLabel("panel");
    panel->setBackgroundColor(ui::Color::white());
    panel->layer().cornerRadius = 6;
    // With all four margins flexible and the size fixed, the panel stays in the middle when the
    // overlay is resized.
    panel->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                               ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
    view->addSubview(panel);
    auto title = KQFormControls::label(*panel, "titleLabel", ui::Rect::make(0, 10, panelWidth, 30), 16,
                                       ui::Color::rgb255(51, 51, 51), ui::TextAlignment::Center);
    title->setText("面试评价");
    auto bar = std::make_shared<RatingBar>(ui::Rect::make((panelWidth - 150) / 2, 50, 150, 30));
    bar->setAccessibilityLabel("ratingBar");
    panel->addSubview(bar);
    auto text = std::make_shared<PlaceholderTextView>();
    text->setAccessibilityLabel("textView");
    text->setFrame(ui::Rect::make(15, 95, panelWidth - 30, 110));
    text->setPlaceholder("请输入您对该面试者的评价");
    text->setFont(ui::Font::systemFont(14));
    text->layer().borderWidth = 0.5;
    text->layer().borderColor = ui::Color::lightGray();
    panel->addSubview(text);
    // The button handlers hold the overlay weakly; a strong pointer kept by its own buttons would
    // be a cycle that keeps it alive after closing.
    std::weak_ptr<KQEditInterviewEvaluationView> weak = view;
    // The 45 is three gaps of 15: left, between and right. A panel of 335 gives buttons of 145, at
    // x 15 and x 175, the second ending at 320.
    const double buttonWidth = (panelWidth - 45) / 2;
    auto back = KQFormControls::button(*panel, "backButton", ui::Rect::make(15, 220, buttonWidth, 44), "取消",
                                       [weak] {
                                           if (auto self = weak.lock()) self->back();
                                       });
    auto ok = KQFormControls::button(*panel, "okButton",
                                     ui::Rect::make(30 + buttonWidth, 220, buttonWidth, 44), "确定", [weak] {
                                         if (auto self = weak.lock()) self->ok();
                                     });
    // The members are weak, since the view tree owns the controls; the getters therefore give null
    // once a control is gone.
    view->ratingBar_ = bar;
    view->textView_ = text;
    view->okButton_ = ok;
    view->backButton_ = back;
    view->panel_ = panel;
    view->keyboardLift_.follow(panel, view);
    // As loaded from the nib: editable stars at two and a half, reported to the overlay.
    bar->setImageDeselected("star_deselected", std::string("star_halfselected"), "star_fullselected", view);
    bar->setIsIndicator(false);
    bar->displayRating(kStartingStars);
    return view;
}

void KQEditInterviewEvaluationView::setHostSwipeBack(bool enabled) {
    // The host is looked up through the view tree on each call, so this works only while the
    // overlay is laid over a screen. Without a host or a navigation controller nothing changes.
    auto host = ViewController::ViewController(*this);
    auto navigation = host ? host->navigationController() : nullptr;
    if (!navigation) return;
    if (auto gesture = navigation->interactivePopGestureRecognizer()) gesture->setEnabled(enabled);
}

void KQEditInterviewEvaluationView::ratingBarRatingChanged(RatingBar&, float) {
    // The new rating is not stored here; ok() reads it from the bar when sending.
    setHostSwipeBack(false);
}

void KQEditInterviewEvaluationView::back() {
    // This must come before the removal: once out of the view tree the overlay no longer finds its
    // host, and the swipe-back would stay off.
    setHostSwipeBack(true);
    removeFromSuperview();
}

void KQEditInterviewEvaluationView::ok() {
    const std::string text = textView()->text();
    // An empty text stops here with a message, before anything is sent, and the overlay stays
    // open. The score needs no such check because the bar starts at kStartingStars.
    if (text.empty()) {
        KQProgressHUD::showError(kEmptyText);
        return;
    }
    endEditing(true);
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get(), "LoginPwd");
    // Without a record, or with an id missing from it, the field is still sent, with an empty
    // value.
    headers.emplace_back("toEmployId", model_ ? model_->getUserId().value_or("") : std::string());
    headers.emplace_back("PositionId", model_ ? model_->PositionId.value_or("") : std::string());
    // The score is twice the stars: the untouched two and a half stars go out as "5".
    headers.emplace_back("EnterpriseScore", KQInterviewEvaluation::scoreForStars(ratingBar()->rating()));
    headers.emplace_back("EnterprisesEvaluation", text);
    // The two Personal fields go along empty, as only the company's side is entered here.
    headers.emplace_back("PersonalScore", "");
    headers.emplace_back("PersonalEvaluation", "");
    KQRequest request{KQService::Center, kMemberContacts, kAppraiseAction, std::move(headers)};
    request.busyText = "正在评价";
    request.oneAtATime = "";
    // After sending, the overlay closes from this callback, so the text and stars stay in place
    // while the answer is awaited.
    KQBackendRequest::sendAccepted(
        *this, std::move(request), [](KQEditInterviewEvaluationView& self, const nlohmann::json&) {
            KQProgressHUD::showSuccess("评价成功");
            // The block may rebuild the host page; the overlay stays alive for its own close.
            auto keep = std::static_pointer_cast<KQEditInterviewEvaluationView>(self.shared_from_this());
            if (self.okBlock_) self.okBlock_(true);
            keep->back();
        });
}
