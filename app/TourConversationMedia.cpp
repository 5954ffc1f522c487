// The tour's media in the demo seeker's chat with the demo company, through the bar and the
// plugin board: two album photos sent, a voice message recorded and sent, the company's answers
// to both, a place chosen in the location picker and sent, and a photo taken with the camera.
#include <memory>
#include <optional>
#include <string>

#include "app/Tour.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXAlbumListViewController.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXImagePickerViewController.h"
#include "im/kit/conversation/VXLocationPickerViewController.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXVoiceCaptureControl.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/device/ImagePickerController.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

namespace {

// Rows of a content kind after the first `from` rows, sent (own) or received.
template <class Content>
size_t rowsOf(const VXConversationViewController& screen, size_t from, bool sent, bool delivered = false) {
    size_t count = 0;
    const auto& rows = screen.conversationDataRepository();
    for (size_t i = from; i < rows.size(); ++i) {
        if (!std::dynamic_pointer_cast<Content>(rows[i]->content)) continue;
        if ((rows[i]->messageDirection == VXMessageDirectionSend) != sent) continue;
        if (delivered && sent && rows[i]->sentStatus != VXSentStatusSent) continue;
        ++count;
    }
    return count;
}

}  // namespace

void Tour::seekerChatMediaSteps() {
    std::shared_ptr<ui::NavigationController> chat;
    std::shared_ptr<VXConversationViewController> screen;
    std::optional<int> finger;
    size_t firstNewRow = 0;
    auto bar = [&] { return screen->chatSessionInputBarControl(); };
    // The plugin board up and one of its items tapped.
    auto plugin = [&](const char* titleKey) {
        if (screen->currentBottomBarStatus() != 2 && !driver_.tap(bar()->additionalButton())) return false;
        driver_.settle(0.5);
        return driver_.tapText(VXKitLocalizedString(titleKey));
    };
    // The board or the keyboard put away by a tap beside the messages, which shows the list's end.
    auto showEnd = [&] {
        driver_.tapBlank(screen->conversationMessageCollectionView());
        driver_.settle(0.5);
    };

    step("seeker-chat-image-sent", [&] {
        screen = pushCompanyConversation(chat);
        if (!screen) return why("no conversation screen");
        // The conversation the chat tab opened goes on, under the title its row gave it.
        if (screen->title() != kDemoCompanyChatName) return why("the conversation changed its title");
        firstNewRow = screen->conversationDataRepository().size();
        if (!plugin("Album")) return false;
        driver_.settle(1);
        auto albums = std::dynamic_pointer_cast<ui::NavigationController>(chat->presentedViewController());
        const int photos =
            static_cast<int>(device::PhotoLibrary::assets(device::PhotoLibrary::kSavedPhotosAlbum).size());
        if (!albums || photos < 2 ||
            !driver_.tapText(std::string(device::PhotoLibrary::kAllPhotosTitle) + " (" +
                             std::to_string(photos) + ")"))
            return why("no album list with the demo photos");
        driver_.settle(1);
        auto grid = std::dynamic_pointer_cast<VXImagePickerViewController>(albums->topViewController());
        if (!grid || !driver_.selectItem(grid->collectionView(), 0, photos - 3) ||
            !driver_.selectItem(grid->collectionView(), 0, photos - 2) || !driver_.tap(grid->btnSend())) {
            return why("no grid to send two photos from");
        }
        // The second goes half a second after the first.
        driver_.settle(1.5);
        const bool sent =
            waitFor([&] { return rowsOf<VXImageMessage>(*screen, firstNewRow, true, true) == 2; });
        showEnd();
        return sent && !chat->presentedViewController();
    });
    step("seeker-chat-recording", [&] {
        if (!screen || !driver_.tap(bar()->switchButton())) return false;
        driver_.settle(0.5);
        finger = driver_.pressAt(windowCentre(*bar()->recordButton()));
        driver_.settle(3);
        auto overlay = screen->voiceCaptureControl();
        return finger && overlay && overlay->superview();
    });
    step("seeker-chat-voice-sent", [&] {
        if (!screen || !finger || !driver_.lift(*finger)) return false;
        finger.reset();
        driver_.settle(0.5);
        const bool sent =
            waitFor([&] { return rowsOf<VXVoiceMessage>(*screen, firstNewRow, true, true) == 1; });
        screen->scrollToBottomAnimated(false);
        driver_.settle(0.3);
        return sent && !screen->voiceCaptureControl()->superview();
    });
    step("seeker-chat-replies", [&] {
        if (!screen) return false;
        // A text for each photo and a voice clip for the voice message.
        const bool answered = waitFor([&] {
            return rowsOf<VXTextMessage>(*screen, firstNewRow, false) >= 2 &&
                   rowsOf<VXVoiceMessage>(*screen, firstNewRow, false) >= 1;
        });
        screen->scrollToBottomAnimated(false);
        driver_.settle(0.5);
        return answered;
    });
    std::shared_ptr<VXLocationPickerViewController> picker;
    step("seeker-location-picker", [&] {
        if (!screen || !plugin("Location")) return false;
        driver_.settle(1);
        picker = std::dynamic_pointer_cast<VXLocationPickerViewController>(chat->topViewController());
        if (!picker) return why("no location picker");
        const bool places = waitFor([&] {
            driver_.settle(0.3);
            return picker->pois().size() >= 2;
        });
        driver_.settle(2);
        if (!places || !driver_.selectRow(picker->tableView(), 0, 1)) return why("no second place");
        driver_.settle(0.5);
        return picker->currentSelectedPoi() == 1;
    });
    step("seeker-location-sent", [&] {
        if (!picker) return false;
        const std::string name = picker->currentLocationName();
        if (!driver_.tapText(VXKitLocalizedString("Done"))) return false;
        driver_.settle(1);
        const bool sent = waitFor([&] {
            const auto& rows = screen->conversationDataRepository();
            for (size_t i = firstNewRow; i < rows.size(); ++i) {
                auto place = std::dynamic_pointer_cast<VXLocationMessage>(rows[i]->content);
                if (place && place->locationName == name && rows[i]->sentStatus == VXSentStatusSent)
                    return true;
            }
            return false;
        });
        picker.reset();
        showEnd();
        return sent && chat->topViewController() == screen;
    });
    step("seeker-camera-sent", [&] {
        if (!screen || !plugin("Photo")) return false;
        driver_.settle(1);
        if (!std::dynamic_pointer_cast<device::ImagePickerController>(screen->presentedViewController()) ||
            !driver_.tapText(device::ImagePickerController::kShutterTitle)) {
            return why("no camera");
        }
        driver_.settle(1);
        const bool sent =
            waitFor([&] { return rowsOf<VXImageMessage>(*screen, firstNewRow, true, true) == 3; });
        showEnd();
        return sent && screen->isTakeNewPhoto() && !screen->presentedViewController();
    });

    // The chat tab back at its root for the steps that follow, whatever happened above.
    if (finger) {
        driver_.slideTo(*finger, {20, 100});
        driver_.lift(*finger);
    }
    if (screen && screen->presentedViewController()) screen->dismissViewControllerAnimated(false);
    if (chat && chat->presentedViewController()) chat->dismissViewControllerAnimated(false);
    if (chat) chat->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
