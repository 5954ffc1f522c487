// The conversation screen's bottom at work: the keyboard and the bar's buttons moving between
// the five bottom-bar statuses, emoji typed and sent from the emoji board, voice messages
// recorded with the hold-to-talk button, and the plugin board's actions with the screens
// they open.
#include <cmath>

#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXAlbumListViewController.h"
#include "im/kit/conversation/VXAssetHelper.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXLocationPickerViewController.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

// Gives null once the screen is gone, so delayed blocks can test the result and stop. The
// unchecked cast holds because the weak pointers passed in come from this class's own
// weak_from_this.
std::shared_ptr<VXConversationViewController> inputScreen(const std::weak_ptr<ui::ViewController>& weak) {
    return std::static_pointer_cast<VXConversationViewController>(weak.lock());
}

void setEmojiButtonImage(VXChatSessionInputBarControl& bar, const char* image) {
    bar.emojiButton()->setImage(VXKitUtility::imageNamed(image, kVexaroResourceBundle));
}

}  // namespace

// --- Bottom-bar statuses

void VXConversationViewController::setChatSessionInputBarStatus(int64_t status, bool animated) {
    // Status 4 goes with voice mode: the notification is posted before the layout begins, not
    // after it.
    if (status == 4) base::NotificationCenter::defaultCenter().post(kSwitchToRecordNotification);
    animationLayoutBottomBarWithStatus(status, animated);
}

void VXConversationViewController::resetBottomBarStatus() {
    if (currentBottomBarStatus_ != 0) animationLayoutBottomBarWithStatus(0, true);
}

// --- Keyboard

void VXConversationViewController::keyboardWillShowWithFrame(ui::Rect keyboardFrame) {
    // Another text field of the screen moves no bar.
    if (!chatSessionInputBarControl()->inputTextView()->isFirstResponder()) return;
    // Stored before the layout call, so the layout for status 1 can rely on the current keyboard's
    // frame. It passes false because the bar's delegate call already runs inside the keyboard's
    // own animation.
    keyboardFrame_ = keyboardFrame;
    animationLayoutBottomBarWithStatus(1, false);
}

// Moves nothing itself. It only uses up the flag that the emoji and plus handlers raise before
// they take the focus from the text view.
void VXConversationViewController::keyboardWillHide() {
    // Whoever closed the keyboard already laid the bottom out.
    if (isIgnoreKeyboardHide_) isIgnoreKeyboardHide_ = false;
}

void VXConversationViewController::chatSessionInputBarControlContentSizeChanged(ui::Rect frame) {
    if (auto list = conversationMessageCollectionView_) {
        ui::Rect listFrame = list->frame();
        // The list fills the gap between its own top and the bar's top. When the text grows from
        // one line to two, the bar goes from 50 to 69 high with its bottom fixed, so the list
        // loses 19. The clamp keeps the height from going negative when the bar's top is above the
        // list's.
        listFrame.size.height = std::max(0.0, frame.minY() - listFrame.minY());
        list->setFrame(listFrame);
    }
    // Resizing alone could leave the newest messages behind the edge, so the list is moved to its
    // end again.
    scrollToBottomAnimated(false);
}

// --- The bar's buttons

void VXConversationViewController::didTouchSwitchButton(bool switched) {
    // With both flags cleared, the next tap on the emoji or plus button opens its board rather
    // than the keyboard.
    isClickAddButton_ = false;
    isClickEmojiButton_ = false;
    if (switched) {
        animationLayoutBottomBarWithStatus(0, true);
    } else {
        // No layout call is needed here: focus brings up the keyboard, and
        // keyboardWillShowWithFrame then moves the bar to status 1.
        chatSessionInputBarControl()->inputTextView()->becomeFirstResponder();
    }
}

void VXConversationViewController::didTouchEmojiButton(ui::Button&) {
    isClickAddButton_ = false;
    auto bar = chatSessionInputBarControl();
    auto text = bar->inputTextView();
    // The flag alone is not enough. After a first tap opens the board, the user may tap into the
    // text, which brings the keyboard back with the flag still true; the focus test then makes the
    // next tap open the board again. Without focus and with the flag set, the tap goes back to the
    // keyboard.
    if (text->isFirstResponder() || !isClickEmojiButton_) {
        isClickEmojiButton_ = true;
        setEmojiButtonImage(*bar, "chat_setmode_key_btn_normal");
        // Must be set before the focus is given up, because the keyboard's hide report can arrive
        // while resignFirstResponder is still running.
        isIgnoreKeyboardHide_ = true;
        text->resignFirstResponder();
        animationLayoutBottomBarWithStatus(3, true);
        return;
    }
    text->becomeFirstResponder();
    setEmojiButtonImage(*bar, "chatting_biaoqing_btn_normal");
    isClickEmojiButton_ = false;
}

void VXConversationViewController::didTouchAddtionalButton(ui::Button&) {
    // Clearing the other button's flag lets a tap on the emoji button, made while the plugin board
    // shows, open the emoji board instead of the keyboard.
    isClickEmojiButton_ = false;
    auto text = chatSessionInputBarControl()->inputTextView();
    // Same toggle as in didTouchEmojiButton, with status 2: the first tap opens the board, a
    // second one without focus returns to the keyboard, and a tap while typing opens the board
    // whatever the flag says.
    if (text->isFirstResponder() || !isClickAddButton_) {
        isIgnoreKeyboardHide_ = true;
        text->resignFirstResponder();
        animationLayoutBottomBarWithStatus(2, true);
        isClickAddButton_ = true;
        return;
    }
    text->becomeFirstResponder();
    isClickAddButton_ = false;
}

// The direction of the switch does not matter: either row of the bar starts from status 0.
void VXConversationViewController::didTouchPubSwitchButton(bool) {
    if (currentBottomBarStatus_ != 0) animationLayoutBottomBarWithStatus(0, true);
}

// --- Emoji board

void VXConversationViewController::didTouchEmojiView(VXEmojiBoardView&,
                                                     const std::optional<std::string>& touchedEmoji) {
    auto bar = chatSessionInputBarControl();
    auto text = bar->inputTextView();
    // No emoji means a deletion. An added emoji is measured in UTF-16 units, so one outside the
    // basic plane counts as two, and the sum must stay below the limit: a text that would reach
    // kMaxInputTextLength exactly is left unchanged, without a notice.
    if (!touchedEmoji) {
        text->deleteBackward();
    } else if (base::text::utf16Length(text->text()) + base::text::utf16Length(*touchedEmoji) <
               kMaxInputTextLength) {
        // Always at the end, wherever the caret was.
        text->setText(text->text() + *touchedEmoji);
        bar->fitTextHeightToContent();
    }
    text->scrollRangeToVisible(text->selectedRange());
    // Reached after a deletion or a refused emoji as well, so these also count as typing.
    if (VXIM::sharedVXIM().enableTypingStatus()) {
        VXIMClient::sharedVXIMClient().sendTypingStatus(static_cast<VXConversationType>(conversationType_),
                                                        targetId_, VXTextMessage::getObjectName());
    }
}

void VXConversationViewController::didSendButtonEvent(VXEmojiBoardView&, ui::Button&) {
    auto bar = chatSessionInputBarControl();
    auto text = bar->inputTextView();
    const std::string typed = text->text();
    // Line breaks count as something to send; spaces and tabs alone do not.
    if (base::text::trimSpacesAndTabs(typed).empty()) {
        ui::AlertView::make("", VXKitLocalizedString("whiteSpaceMessage"), {}, VXKitLocalizedString("OK"))
            ->show();
        return;
    }
    // Trimming served only the check above; the message carries the text as typed, with its
    // leading and trailing blanks.
    sendMessage(VXTextMessage::messageWithContent(typed), std::nullopt);
    text->setText("");
    // Emptying the text in code does not shrink the bar, so it is brought back to one line
    // explicitly.
    bar->resetToBaseHeight();
}

// --- Voice recording

void VXConversationViewController::didTouchRecordButon(ui::Button&, unsigned event) {
    switch (event) {
        case ui::ControlEventTouchDown:
            onBeginRecordEvent();
            break;
        case ui::ControlEventTouchDragEnter:
            dragEnterRecordEvent();
            break;
        case ui::ControlEventTouchDragExit:
            dragExitRecordEvent();
            break;
        case ui::ControlEventTouchUpInside: {
            std::weak_ptr<ui::ViewController> weak = weak_from_this();
            // At most one delayed end may be waiting, so an earlier one is dropped before the new
            // one is scheduled.
            if (pendingRecordEnd_) pendingRecordEnd_->cancel();
            pendingRecordEnd_ = base::mainQueue().asyncAfter(kRecordEndDelay, [weak] {
                auto screen = inputScreen(weak);
                if (!screen) return;
                // Cleared before the end runs, so that a later press does not take this end for
                // one still due and run it a second time.
                screen->pendingRecordEnd_.reset();
                screen->onEndRecordEvent();
            });
            break;
        }
        case ui::ControlEventTouchUpOutside:
            onCancelRecordEvent();
            break;
        default:
            // A touch the system cancelled: the recording runs on to its limit or the background.
            break;
    }
}

void VXConversationViewController::onBeginRecordEvent() {
    // The last recording's end must not fall on this one's overlay: it ends now.
    if (auto pending = std::exchange(pendingRecordEnd_, nullptr)) {
        // Example: the user releases and presses again before kRecordEndDelay has passed. The
        // waiting block is cancelled and its work done here, while voiceCaptureControl_ still
        // points at the first recording, so that one is sent or found too short before the new
        // overlay replaces it.
        pending->cancel();
        onEndRecordEvent();
    }
    base::NotificationCenter::defaultCenter().post(kNotificationStopVoicePlayer);
    // A time-out left over from the last recording would otherwise suppress the too-short notice
    // of this one.
    isAudioRecoderTimeOut_ = false;
    const ui::Rect screen = ui::Screen::main().bounds();
    auto overlay =
        std::make_shared<VXVoiceCaptureControl>(ui::Rect::make(0, 20, screen.width(), screen.height()));
    voiceCaptureControl_ = overlay;
    // The cast goes through the concrete class because shared_from_this yields a base
    // view-controller pointer, which has no direct static cast to the unrelated delegate
    // interface. The delegate is set before startRecord so that a time-out has a receiver.
    overlay->setDelegate(std::static_pointer_cast<VXVoiceCaptureControlDelegate>(
        std::static_pointer_cast<VXConversationViewController>(shared_from_this())));
    overlay->startRecord();
    if (VXIM::sharedVXIM().enableTypingStatus()) {
        VXIMClient::sharedVXIMClient().sendTypingStatus(static_cast<VXConversationType>(conversationType_),
                                                        targetId_, VXVoiceMessage::getObjectName());
    }
}

// Shared by three callers: the delayed release, a new press that overtakes it, and the time-out.
void VXConversationViewController::onEndRecordEvent() {
    auto overlay = voiceCaptureControl_;
    if (!overlay) return;
    const auto audio = overlay->stopRecord();
    const double duration = overlay->duration();
    // The duration must exceed the minimum; one exactly equal to it counts as too short. The sent
    // length is rounded to whole seconds, halves upward: 2.4 becomes 2 and 2.5 becomes 3.
    if (audio && duration > kMinVoiceDuration) {
        destoryVoiceCaptureControl();
        sendMessage(VXVoiceMessage::messageWithAudio(audio, std::llround(duration)), std::nullopt);
        return;
    }
    // The release after a time-out finds the recording sent already.
    if (isAudioRecoderTimeOut_) return;
    // The overlay stays up to carry the notice and is taken down by the block below after
    // kTooShortNoticeSeconds.
    overlay->showMsgShortView();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    std::weak_ptr<VXVoiceCaptureControl> shown = overlay;
    base::mainQueue().asyncAfter(kTooShortNoticeSeconds, [weak, shown] {
        auto notice = shown.lock();
        if (!notice) return;
        // Only this recording's overlay goes; a newer recording keeps its own.
        auto screen = inputScreen(weak);
        if (screen && screen->voiceCaptureControl_ == notice) {
            screen->destoryVoiceCaptureControl();
        } else {
            // Here a newer press has replaced the overlay, or the screen is gone. Going through
            // destoryVoiceCaptureControl would remove the newer recording's overlay and clear its
            // time-out flag.
            notice->removeFromSuperview();
        }
    });
}

void VXConversationViewController::onCancelRecordEvent() {
    if (voiceCaptureControl_) voiceCaptureControl_->cancelRecord();
}

// Sliding off the button and back only changes the hint on the overlay; whether the recording is
// kept depends on where the finger lifts.
void VXConversationViewController::dragEnterRecordEvent() {
    if (voiceCaptureControl_) voiceCaptureControl_->hideCancelView();
}

void VXConversationViewController::dragExitRecordEvent() {
    if (voiceCaptureControl_) voiceCaptureControl_->showCancelView();
}

void VXConversationViewController::destoryVoiceCaptureControl() {
    // The overlay leaves the screen but the pointer is kept until the next press, so a release
    // after a time-out still gets past the null check in onEndRecordEvent.
    if (voiceCaptureControl_) voiceCaptureControl_->removeFromSuperview();
    isAudioRecoderTimeOut_ = false;
}

void VXConversationViewController::VXVoiceCaptureControlTimeout(double) {
    onEndRecordEvent();
    // Set after the end has run, because a successful send goes through
    // destoryVoiceCaptureControl, which clears this flag. The later release then sees it and shows
    // no too-short notice.
    isAudioRecoderTimeOut_ = true;
}

// --- Cells' look

void VXConversationViewController::setMessageAvatarStyle(int style) {
    // Stored in the shared VXIM object, so the choice is not limited to this screen; the same goes
    // for the portrait size below.
    VXIM::sharedVXIM().setGlobalMessageAvatarStyle(style);
}

void VXConversationViewController::setMessagePortraitSize(ui::Size size) {
    VXIM::sharedVXIM().setGlobalMessagePortraitSize(size);
}

// --- Plugins

void VXConversationViewController::pluginBoardViewClickedItemWithTag(VXPluginBoardView&, int tag) {
    switch (tag) {
        case kPluginAlbumTag:
            openSystemAlbum();
            break;
        case kPluginCameraTag:
            openSystemCamera();
            break;
        case kPluginLocationTag:
            openLocationPicker();
            break;
        case kPluginAudioTag:
            openVoIP();
            break;
        default:
            break;
    }
}

void VXConversationViewController::openSystemAlbum() {
    auto albums = std::make_shared<VXAlbumListViewController>();
    albums->delegate = std::static_pointer_cast<VXAlbumListViewControllerDelegate>(
        std::static_pointer_cast<VXConversationViewController>(shared_from_this()));
    auto navigation = ui::NavigationController::withRootViewController(albums);
    std::weak_ptr<VXAlbumListViewController> list = albums;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Each group goes on top, so the list ends in the reverse of the helper's order; without
    // access the helper shows its alert and never reports the end, and nothing is presented.
    VXAssetHelper::shareAssetHelper().getGroupsWithALAssetsGroupType(
        VXAssetsGroupAll, [list, navigation, weak](std::shared_ptr<VXAssetsGroup> group, bool*) {
            // A null group marks the end of the enumeration, and only then is the list presented,
            // already filled.
            if (group) {
                if (auto shown = list.lock())
                    shown->libraryList.insert(shown->libraryList.begin(), std::move(group));
                return;
            }
            // Presenting must happen on the main thread, whichever thread the helper reports on.
            // The block holds the navigation controller strongly because nothing has presented it
            // yet to keep it alive.
            base::mainQueue().async([navigation, weak] {
                auto screen = inputScreen(weak);
                if (!screen) return;
                std::shared_ptr<ui::ViewController> presenter = screen->navigationController();
                if (!presenter) presenter = screen;
                presenter->presentViewController(navigation, true);
            });
        });
}

void VXConversationViewController::albumListViewControllerSelectedImages(
    VXAlbumListViewController&, const std::vector<std::shared_ptr<const ui::Image>>& images,
    bool isSendFullImage) {
    isTakeNewPhoto_ = false;
    sendAlbumImages(images, 0, isSendFullImage);
}

void VXConversationViewController::sendAlbumImages(std::vector<std::shared_ptr<const ui::Image>> images,
                                                   size_t next, bool full) {
    // Covers an empty selection, where the first call already has nothing to send.
    if (next >= images.size()) return;
    // A null image is skipped but still uses up its turn, so the one after it waits the full
    // interval.
    if (images[next]) {
        auto image = VXImageMessage::messageWithImage(images[next]);
        image->full = full;
        sendImageMessage(image, std::nullopt);
    }
    if (next + 1 >= images.size()) return;
    // One after another on the clock, each in the list as its send begins.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Three images go out at 0, 1 and 2 intervals, and no timer follows the last. The list moves
    // from block to block, and if the screen goes away in between, the remaining images are not
    // sent.
    base::mainQueue().asyncAfter(kAlbumImageInterval,
                                 [weak, images = std::move(images), next, full]() mutable {
                                     if (auto screen = inputScreen(weak))
                                         screen->sendAlbumImages(std::move(images), next + 1, full);
                                 });
}

void VXConversationViewController::openSystemCamera() {
    // Presented unchecked: a device without a camera shows its photo library instead.
    auto picker = std::make_shared<device::ImagePickerController>();
    picker->setSourceType(device::ImagePickerSourceType::Camera);
    picker->setDelegate(std::static_pointer_cast<device::ImagePickerControllerDelegate>(
        std::static_pointer_cast<VXConversationViewController>(shared_from_this())));
    // Held until the picker reports a finish or a cancel; both handlers dismiss it and then
    // release it.
    curPicker_ = picker;
    presentViewController(picker, true);
}

void VXConversationViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    device::ImagePickerController& picker, const device::ImagePickerInfo& info) {
    picker.dismissViewControllerAnimated(true);
    curPicker_.reset();
    if (!info.originalImage) return;
    auto image = VXImageMessage::messageWithImage(info.originalImage);
    // Set before sending, as the album path does with false, so the flag matches the source of the
    // image being sent.
    isTakeNewPhoto_ = true;
    sendImageMessage(image, std::nullopt);
}

void VXConversationViewController::imagePickerControllerDidCancel(device::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
    curPicker_.reset();
}

void VXConversationViewController::openLocationPicker() {
    auto picker = std::make_shared<VXLocationPickerViewController>();
    picker->delegate = std::static_pointer_cast<VXLocationPickerViewControllerDelegate>(
        std::static_pointer_cast<VXConversationViewController>(shared_from_this()));
    // The picker is pushed, not presented, so without a navigation controller nothing opens; the
    // selection handler pops it the same way.
    if (auto nav = navigationController()) nav->pushViewController(picker, true);
}

void VXConversationViewController::locationPickerDidSelectLocation(
    VXLocationPickerViewController&, device::Coordinate2D location, const std::string& locationName,
    const std::shared_ptr<const ui::Image>& mapScreenShot) {
    sendMessage(VXLocationMessage::messageWithLocationImage(mapScreenShot, location, locationName),
                std::nullopt);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void VXConversationViewController::openVoIP() {
    VXIM::sharedVXIM().startVoIPCallWithTargetId(targetId_);
}
