#include "Classes/Talent/KQResumeManagementViewController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

void KQResumeManagementViewController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQResumeManagementViewController>(); });
}

void KQResumeManagementViewController::viewDidLoad() {
    setTitle("简历管理");
    view()->setBackgroundColor(ui::Color::white());
    std::fprintf(stderr, "resume management: the lists come with the talent screens\n");
}
