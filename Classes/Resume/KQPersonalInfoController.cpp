#include "Classes/Resume/KQPersonalInfoController.h"

#include <cstdio>

#include "Classes/Resume/KQMyIntensionController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

void KQPersonalInfoController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQPersonalInfoController>(); });
    ui::Storyboard::registerScene(kStoryboard, KQMyIntensionController::kScene,
                                  [] { return std::make_shared<KQMyIntensionController>(); });
}

void KQPersonalInfoController::viewDidLoad() {
    setTitle("个人信息");
    if (!isFromRegister_) return;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle("跳过", [weak](ui::BarButtonItem&) {
        if (auto screen = std::static_pointer_cast<KQPersonalInfoController>(weak.lock())) screen->skip();
    }));
}

void KQPersonalInfoController::skip() {
    auto navigation = navigationController();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    auto next = storyboard
                    ? storyboard->instantiateViewControllerWithIdentifier(KQMyIntensionController::kScene)
                    : nullptr;
    if (!navigation || !next) {
        std::fprintf(stderr, "resume: the job-intention form is not available\n");
        return;
    }
    if (auto* fromRegister = dynamic_cast<KQFromRegister*>(next.get())) fromRegister->setIsFromRegister(true);
    navigation->pushViewController(next, true);
}
