// The seeker calls the demo company as a user does, from the "Audio" plugin of their
// conversation, and the company's second client answers: the plugin board, the waiting screen,
// the talking screen with its clock, the loudspeaker on, and the hang-up back to the
// conversation.
#include <memory>

#include "app/Tour.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXVoIPAcceptViewController.h"
#include "im/kit/services/VXVoIPCallingViewController.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "platform/kits/VoiceEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace kqx::app {

namespace {

std::shared_ptr<ui::ViewController> tourCallScreen() {
    auto navigation = VXVoIPMessageCenter::sharedInstance().VoIPViewController();
    return navigation ? navigation->topViewController() : nullptr;
}

}  // namespace

void Tour::voiceCallSteps() {
    std::shared_ptr<ui::NavigationController> chat;
    std::shared_ptr<VXConversationViewController> conversation;
    step("call-plugin-board", [&] {
        conversation = pushCompanyConversation(chat);
        if (!conversation) return why("no conversation screen");
        if (!driver_.tap(conversation->chatSessionInputBarControl()->additionalButton())) return false;
        driver_.settle(0.5);
        return conversation->currentBottomBarStatus() == 2 && driver_.hasText(VXKitLocalizedString("Audio"));
    });

    step("call-outgoing", [&] {
        if (!conversation || !driver_.tapText(VXKitLocalizedString("Audio"))) return false;
        return waitFor([&] {
            auto calling = std::dynamic_pointer_cast<VXVoIPCallingViewController>(tourCallScreen());
            return calling && calling->callingStateLabel() &&
                   calling->callingStateLabel()->text() == VXKitLocalizedString("WaitingForAcceptInvitation");
        });
    });

    std::shared_ptr<VXVoIPAcceptViewController> talking;
    step("call-talking", [&] {
        if (!waitFor([&] {
                talking = std::dynamic_pointer_cast<VXVoIPAcceptViewController>(tourCallScreen());
                return talking != nullptr;
            })) {
            return false;
        }
        driver_.settle(2);
        return talking->timeConsumingLabel() && talking->timeConsumingLabel()->text() != "00:00" &&
               driver_.hasText(talking->targetName());
    });

    step("call-speaker", [&] {
        if (!talking || !driver_.tap(talking->speakerButton())) return false;
        driver_.settle(0.5);
        return talking->speakerButton()->isSelected() && kits::VoiceEngine::shared().isLoudspeakerOn();
    });

    step("call-ended", [&] {
        if (!talking || !driver_.tap(talking->dropButton())) return false;
        const bool closed =
            waitFor([&] { return VXVoIPMessageCenter::sharedInstance().VoIPViewController() == nullptr; });
        driver_.settle(1);
        return closed && !kits::VoiceEngine::shared().isInited() && chat &&
               chat->topViewController() == conversation;
    });

    // The chat tab back at its root for the steps that follow, whatever happened above.
    if (chat) chat->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
