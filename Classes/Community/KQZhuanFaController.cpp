/*
 * Builds the repost screen, collects its input and posts it. viewDidLoad stacks the writing field,
 * the quoted status, the tag line and the mention slots from top to bottom. The choosers answer
 * later: the tag mask is kept in tagsId_, while the mentioned users are kept in the slot buttons
 * themselves. send() gathers the text, the mask, the slots and the status's own fields into the
 * request's headers, and the screen is popped only from the handler of an accepted answer.
 */
#include "Classes/Community/KQZhuanFaController.h"

#include "Classes/Community/KQRemindFansModel.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kRepostMargin = 10;
constexpr double kRepostSlotSide = 30;

// Sets the accessibility label to the outlet's name, by which the view can be found; the caller
// adds it to a parent and keeps it alive that way.
std::shared_ptr<ui::Label> repostLabel(const ui::Rect& frame, const char* outlet, double fontSize) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setAccessibilityLabel(outlet);
    return label;
}

}  // namespace

void KQZhuanFaController::viewDidLoad() {
    setTitle(kTitle);
    // shared_from_this needs a controller already owned by a shared_ptr, so this cannot move into
    // a constructor.
    auto self = std::static_pointer_cast<KQZhuanFaController>(shared_from_this());
    StatusUtil::addSendButton(*this, KQFormControls::action(*this, &KQZhuanFaController::send));

    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double width = root->bounds().width();
    auto [text, counter] = StatusUtil::addWritingField(*root, kPlaceholder, "charaCount",
                                                       std::static_pointer_cast<ui::TextViewDelegate>(self));
    textView = text;
    charaCount = counter;
    // From here y is the top of the next block, and each block adds its own height plus the
    // margin.
    double y = StatusUtil::kWritingFieldHeight + kRepostMargin;

    // The reposted status: its author's portrait and name over its text.
    auto portrait = std::make_shared<ui::ImageView>(ui::Rect::make(kRepostMargin, y, 50, 50));
    portrait->setAccessibilityLabel("icon");
    root->addSubview(portrait);
    icon = portrait;
    auto author = repostLabel(ui::Rect::make(70, y, width - 80, 20), "name", 14);
    root->addSubview(author);
    name = author;
    // The name takes 20 points and a gap of 2, so these 28 end at y + 50, level with the bottom of
    // the portrait.
    auto body = repostLabel(ui::Rect::make(70, y + 22, width - 80, 28), "content", 12);
    body->setNumberOfLines(2);
    root->addSubview(body);
    content = body;
    y += 50 + kRepostMargin;

    auto tags = repostLabel(ui::Rect::make(kRepostMargin, y, width - 2 * kRepostMargin, 24), "tagNames", 14);
    root->addSubview(tags);
    tagNames = tags;
    StatusUtil::addTagsButton(*root, tags->frame(), [this] { selectTags(); });
    y += 24 + kRepostMargin;

    for (size_t i = 0; i < StatusUtil::kMentionSlots; ++i) {
        // Slots lie 34 points apart, the side of 30 plus a gap of 4: slot 0 starts at x = 10 and
        // slot 2 at 78.
        auto slot = StatusUtil::makeMentionSlot(
            ui::Rect::make(kRepostMargin + double(i) * (kRepostSlotSide + 4), y, kRepostSlotSide,
                           kRepostSlotSide),
            i);
        // Any slot opens the chooser, which refills them all.
        slot->addTarget(this, ui::ControlEventTouchUpInside,
                        KQFormControls::action(*this, &KQZhuanFaController::chooseReminderFrom));
        root->addSubview(slot);
        // The position in iconBtn matches the slot index, and the same vector is what the choosers
        // and send() work on.
        iconBtn.push_back(slot);
    }

    // The status is read into the views just this once; setModel only stores the pointer, so it
    // has to be called before the view loads to be shown.
    if (model_) {
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*portrait, model_->UserHeadPath,
                                                        ui::ImageBox(portrait->frame().size));
        author->setText(model_->UserName);
        KQStatusModel::showQuoted(*body, model_->DynamicConyent);
    }
    KQFormControls::endEditingOnTap(*this, KQFormControls::action(*this, &KQZhuanFaController::finishInput));
}

void KQZhuanFaController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The comment is what the screen is for: the keyboard comes up with it.
    if (auto text = textView.lock()) text->becomeFirstResponder();
}

void KQZhuanFaController::setTags(int64_t mask, const std::string& names) {
    // The mask is stored even when the label is gone, since send() relies on it and not on the
    // shown names.
    tagsId_ = mask;
    if (auto label = tagNames.lock()) label->setText(names);
}

void KQZhuanFaController::setMentions(const std::vector<KQRemindFansModel>& chosen) {
    // The choice is held by the buttons alone, with no list beside them; send() gets the ids back
    // from iconBtn.
    StatusUtil::fillMentionSlots(iconBtn, chosen);
}

void KQZhuanFaController::textViewDidChange(ui::TextView&) {
    auto text = textView.lock();
    auto counter = charaCount.lock();
    // Works on the outlets rather than on the view passed in, and needs both, as the limit and the
    // counter are handled in one call.
    if (text && counter) StatusUtil::limitText(*text, *counter);
}

void KQZhuanFaController::selectTags() {
    // Passes the current mask in and gets the new one through the callback. The cast in it holds
    // because the screen given to chooseTags is this controller.
    StatusUtil::chooseTags(*this, tagsId_,
                           [](ui::ViewController& screen, int64_t mask, const std::string& names) {
                               static_cast<KQZhuanFaController&>(screen).setTags(mask, names);
                           });
}

void KQZhuanFaController::chooseReminder() {
    StatusUtil::chooseReminder(*this, iconBtn);
}

// Gives the button action the signature it needs; which slot was tapped makes no difference.
void KQZhuanFaController::chooseReminderFrom(ui::Button&) {
    chooseReminder();
}

void KQZhuanFaController::finishInput() {
    view()->endEditing(true);
}

void KQZhuanFaController::send() {
    // The mask is zero until a tag is chosen, so zero stands for no choice. The check comes before
    // any request is built, and the screen keeps its input.
    if (tagsId_ == 0) {
        KQProgressHUD::showError(kNoTagText);
        return;
    }
    // Without a status there is no id to repost, so this ends without a message or a request.
    if (!model_) return;
    auto account = KQAccountTool::account();
    auto text = textView.lock();
    KQRequest request;
    request.service = KQService::Community;
    request.controller = "CommunityContacts";
    request.action = kAction;
    request.headers = KQBackendRequest::accountHeaders(account.get());
    request.headers.emplace_back("DynamicId", model_->ID);
    request.headers.emplace_back("dynamicOwnerUserId", model_->UserId);
    request.headers.emplace_back("DynamicType", model_->DynamicType);
    request.headers.emplace_back("SourceDynamicId", model_->SourceDynamicId);
    // The comment travels as a header value, where a line break cannot stand. If the text view is
    // gone, an empty comment is sent.
    request.headers.emplace_back("GainedKnowledge", Des::removeNewline(text ? text->text() : std::string()));
    request.headers.emplace_back("FromMsg", model_->FromMsg);
    request.headers.emplace_back("FromUserIdlist", model_->FromUserIdlist);
    request.headers.emplace_back("BeRemindUserId", StatusUtil::beRemindUserId(iconBtn));
    // int64_t is long on some platforms and long long on others; the cast makes the argument fit
    // %lld on both.
    request.headers.emplace_back("DynamicTagId", base::text::format("%lld", static_cast<long long>(tagsId_)));
    request.busyText = kBusyText;
    // A second "发送" while the first runs would post the repost twice.
    request.oneAtATime = std::string();
    KQBackendRequest::sendAccepted(*this, std::move(request),
                                   [](KQZhuanFaController& screen, const nlohmann::json&) {
                                       KQProgressHUD::showSuccess(kSentText);
                                       // A screen shown outside a navigation controller has
                                       // nothing to be popped from, so the pointer is tested
                                       // first.
                                       if (auto navigation = screen.navigationController())
                                           navigation->popViewControllerAnimated(true);
                                   });
}
