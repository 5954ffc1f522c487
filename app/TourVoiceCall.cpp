// The seeker calls the demo company, whose second client answers: the waiting screen, the
// talking screen with its clock, the loudspeaker on, and the hang-up back to the chat tab.
#include <memory>

#include "app/Tour.h"
#include "im/kit/core/VXIM.h"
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
    step("call-outgoing", [&] {
        // The conversation's plugin board starts the call this way.
        VXIM::sharedVXIM().startVoIPCallWithTargetId(kDemoCompanyId);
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
        return closed && !kits::VoiceEngine::shared().isInited();
    });
}

}  // namespace kqx::app
