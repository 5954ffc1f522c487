#include "Classes/Resume/KQMyIntensionController.h"

#include "Classes/Foundation/KQLoginViewController.h"
#include "platform/ui/BarItem.h"

void KQMyIntensionController::viewDidLoad() {
    setTitle("求职意向");
    if (!isFromRegister_) return;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle("跳过", [weak](ui::BarButtonItem&) {
        if (auto screen = std::static_pointer_cast<KQMyIntensionController>(weak.lock())) screen->skip();
    }));
}

void KQMyIntensionController::skip() {
    KQLoginViewController::showTabBar();
}
