/*
 * Holds what the screens for writing posts and replies share: a minimum interval between sends,
 * the length-limited text field, the row of mentioned users and the ways into the two choosers.
 * The interval rests on two separate time stamps, which the caller has to update after sending.
 * Mentions have no model of their own: a slot button's tag is the user's id and 0 means free.
 * chooseReminder reads the ids from the slots, fillMentionSlots writes the chooser's result back
 * into them, and beRemindUserId reads them again as text.
 */
#include "Classes/Community/StatusUtil.h"

#include "Classes/Community/KQChooseRemindController.h"
#include "Classes/Community/KQSelectStatusTagsViewController.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/Reset.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace {

// A slot's tag is its user's id; its name label's cannot be one.
constexpr int kMentionNameTag = -1;

// Not a silent check: a refusal also shows the error to the user, so it belongs at the moment of
// sending. No stamp means nothing was sent yet and lets the send pass.
bool statusUtilMayGo(const std::optional<double>& last) {
    if (!last) return true;
    const double since = base::elapsedSeconds(*last, base::Clock::uptime());
    // A difference of zero or less does not hold the user back; exactly kInterval is long enough
    // as well.
    if (since > 0 && since < StatusUtil::kInterval) {
        KQProgressHUD::showError(StatusUtil::kTooSoonText);
        return false;
    }
    return true;
}

}  // namespace

StatusUtil& StatusUtil::shareInstance() {
    // Built once, on the first call, and not deleted, so the pointer held by the reset callback
    // stays valid.
    static StatusUtil* instance = [] {
        auto* keeper = new StatusUtil();
        // Each test starts without a recent post, whatever an earlier test sent.
        base::registerReset([keeper] { keeper->reset(); });
        return keeper;
    }();
    return *instance;
}

bool StatusUtil::canSendStatus() const {
    return statusUtilMayGo(lastStatus_);
}

// Looks at the replies' own stamp, so a post just sent does not delay a reply, nor the other way
// round.
bool StatusUtil::canSendReply() const {
    return statusUtilMayGo(lastReply_);
}

void StatusUtil::updateLastSendStatusTimestamp() {
    lastStatus_ = base::Clock::uptime();
}

void StatusUtil::updateLastSendReplyTimestamp() {
    lastReply_ = base::Clock::uptime();
}

void StatusUtil::reset() {
    lastStatus_.reset();
    lastReply_.reset();
}

std::string StatusUtil::counterText(size_t length) {
    return base::text::format("%zu/%zu", length, kTextLimit);
}

void StatusUtil::limitText(PlaceholderTextView& text, ui::Label& counter) {
    // Lengths are in UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    size_t length = base::text::utf16Length(text.text());
    if (length > kTextLimit) {
        text.setText(base::text::utf16Prefix(text.text(), kTextLimit));
        // Measured again from the text that was kept, so the counter shows the field's real length
        // instead of assuming it equals the limit. A text within the limit is not set again.
        length = base::text::utf16Length(text.text());
    }
    counter.setText(counterText(length));
}

void StatusUtil::addSendButton(ui::ViewController& screen, std::function<void()> send) {
    // Takes the place of any right button already there. The function has to hold a callable,
    // because a tap invokes it unchecked.
    screen.navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        kSendTitle, [send = std::move(send)](ui::BarButtonItem&) { send(); }, ui::BarButtonItemStyle::Done));
}

// The counter starts at zero and is not tied to the field here; limitText has to be called for it
// to follow the typing. On a parent 320 wide the field spans 10 to 310 and the counter 230 to 310,
// so their right edges meet.
StatusUtil::WritingField StatusUtil::addWritingField(ui::View& parent, const std::string& placeholder,
                                                     const std::string& counterOutlet,
                                                     std::weak_ptr<ui::TextViewDelegate> delegate) {
    constexpr double margin = 10, textHeight = 110, counterHeight = 20;
    const double width = parent.bounds().width();
    auto text =
        std::make_shared<PlaceholderTextView>(ui::Rect::make(margin, margin, width - 2 * margin, textHeight));
    text->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    text->setFont(ui::Font::systemFont(kWritingFontSize));
    text->setPlaceholder(placeholder);
    text->setAccessibilityLabel("textView");
    text->setDelegate(std::move(delegate));
    parent.addSubview(text);
    auto counter =
        std::make_shared<ui::Label>(ui::Rect::make(width - 90, margin + textHeight, 80, counterHeight));
    counter->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    counter->setFont(ui::Font::systemFont(12));
    counter->setTextAlignment(ui::TextAlignment::Right);
    counter->setAccessibilityLabel(counterOutlet);
    counter->setText(counterText(0));
    parent.addSubview(counter);
    return {text, counter};
}

// Keeps the order of the slots and skips null and free ones: tags 12, 0 and 7 give "12" and "7".
std::vector<std::string> StatusUtil::mentionedIds(const std::vector<std::shared_ptr<ui::Button>>& slots) {
    std::vector<std::string> ids;
    for (const auto& slot : slots)
        if (slot && slot->tag() != 0) ids.push_back(std::to_string(slot->tag()));
    return ids;
}

std::string StatusUtil::beRemindUserId(const std::vector<std::shared_ptr<ui::Button>>& slots) {
    std::string joined;
    // An id's text is never empty, so an empty result marks the first id, which gets no comma: 12
    // and 7 become "12,7", and no mentions give an empty text.
    for (const auto& id : mentionedIds(slots)) joined += (joined.empty() ? "" : ",") + id;
    return joined;
}

// The name label hangs below the button's own frame, so the layout has to leave kMentionNameHeight
// + 2 points free under it. A slot 40 wide gets a label 44 wide, reaching 2 points out on either
// side.
std::shared_ptr<ui::Button> StatusUtil::makeMentionSlot(const ui::Rect& frame, size_t index) {
    auto slot = std::make_shared<ui::Button>(frame);
    slot->setAccessibilityLabel("iconBtn" + std::to_string(index));
    slot->setBackgroundImage(ui::Image::named(kMentionHintImage));
    // As wide as the slot and the gap beside it: two names side by side do not touch.
    auto name = std::make_shared<ui::Label>(
        ui::Rect::make(-2, frame.height() + 2, frame.width() + 4, kMentionNameHeight));
    name->setAccessibilityLabel("mentionName" + std::to_string(index));
    name->setTag(kMentionNameTag);
    name->setFont(ui::Font::systemFont(10));
    name->setTextColor(ui::Color::gray());
    name->setTextAlignment(ui::TextAlignment::Center);
    name->setAdjustsFontSizeToFitWidth(true);
    name->setMinimumScaleFactor(0.8);
    name->setUserInteractionEnabled(false);
    slot->addSubview(name);
    return slot;
}

std::shared_ptr<ui::Label> StatusUtil::mentionName(ui::Button& slot) {
    // Null when the slot has no such label, as with a button not made by makeMentionSlot; callers
    // check for it.
    return std::dynamic_pointer_cast<ui::Label>(slot.viewWithTag(kMentionNameTag));
}

void StatusUtil::fillMentionSlots(const std::vector<std::shared_ptr<ui::Button>>& slots,
                                  const std::vector<KQRemindFansModel>& chosen) {
    // Clears every slot first, so that a shorter choice leaves no earlier user behind: after three
    // mentions, choosing one frees the other two. Without the image the hint in the background
    // shows again.
    for (const auto& slot : slots) {
        if (!slot) continue;
        slot->setImage(nullptr);
        slot->setTag(0);
        if (auto name = mentionName(*slot)) name->setText("");
    }
    // Users beyond the last slot are dropped. A null slot still uses up its index, so the user at
    // that place is skipped and does not move on to the next slot.
    for (size_t i = 0; i < chosen.size() && i < slots.size(); ++i) {
        if (!slots[i]) continue;
        const auto& user = chosen[i];
        slots[i]->setTag(int(user.fansId));
        if (auto name = mentionName(*slots[i])) name->setText(user.userName);
        KQLoadeRemoteImage::kq_setPortraitWithURLString(
            *slots[i], user.userHeadPath, ui::ImageBox(slots[i]->frame().size), ui::ControlStateNormal,
            KQLoadeRemoteImage::pictureOfUserType(user.userType));
    }
}

void StatusUtil::chooseReminder(ui::ViewController& screen,
                                const std::vector<std::shared_ptr<ui::Button>>& slots) {
    auto navigation = screen.navigationController();
    if (!navigation) return;
    auto chooser = std::make_shared<KQChooseRemindController>();
    chooser->setSelectedArr(mentionedIds(slots));
    // The block lives in the chooser and may outlast the writing screen, so it holds the buttons
    // weakly.
    std::vector<std::weak_ptr<ui::Button>> weakSlots(slots.begin(), slots.end());
    chooser->setRefreshBlock([weakSlots](const std::vector<KQRemindFansModel>& chosen) {
        std::vector<std::shared_ptr<ui::Button>> live;
        // A button that is gone stays in the list as null, which keeps the remaining ones at their
        // indexes; fillMentionSlots skips it.
        for (const auto& slot : weakSlots) live.push_back(slot.lock());
        fillMentionSlots(live, chosen);
    });
    navigation->pushViewController(chooser, true);
}

void StatusUtil::chooseTags(
    ui::ViewController& screen, int64_t mask,
    std::function<void(ui::ViewController& screen, int64_t mask, const std::string& names)> chosen) {
    auto board = ui::Storyboard::storyboardWithName(KQSelectStatusTagsViewController::kStoryboard);
    auto chooser = std::dynamic_pointer_cast<KQSelectStatusTagsViewController>(
        board ? board->instantiateViewControllerWithIdentifier(KQSelectStatusTagsViewController::kScene)
              : nullptr);
    auto navigation = screen.navigationController();
    // Without the scene or a navigation stack nothing opens and the callback is not called.
    if (!chooser || !navigation) return;
    chooser->selectedTagsId = mask;
    // The screen must be owned by a shared_ptr, or this stays empty and the choice is not
    // reported. The callback receives the screen as an argument, so it need not capture it and
    // keep it alive.
    std::weak_ptr<ui::ViewController> weakScreen = screen.weak_from_this();
    chooser->selectedBlock = [weakScreen, chosen = std::move(chosen)](int64_t chosenMask,
                                                                      const std::string& names) {
        if (auto owner = weakScreen.lock(); owner && chosen) chosen(*owner, chosenMask, names);
    };
    navigation->pushViewController(chooser, true);
}

std::shared_ptr<ui::Button> StatusUtil::addTagsButton(ui::View& parent, const ui::Rect& tagLine,
                                                      std::function<void()> action) {
    constexpr double kWidth = 72;
    // Sits at the right end of the tag line: a line from 10 to 310 puts the button at 238. The
    // flexible left margin keeps it at that end when the parent grows wider.
    auto button = std::make_shared<ui::Button>(
        ui::Rect::make(tagLine.maxX() - kWidth, tagLine.y(), kWidth, tagLine.height()));
    button->setAccessibilityLabel("selectTags");
    button->setTitle(kTagsButtonTitle);
    button->titleLabel()->setFont(ui::Font::systemFont(13));
    button->setTitleColor(KQStatusModel::mentionColor());
    button->layer().borderWidth = 0.5;
    button->layer().borderColor = KQStatusModel::mentionColor();
    button->layer().cornerRadius = 4;
    button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    button->addTarget(&parent, ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action) action();
    });
    parent.addSubview(button);
    return button;
}
