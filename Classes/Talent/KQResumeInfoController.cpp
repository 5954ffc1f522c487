#include "Classes/Talent/KQResumeInfoController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQResumeInfoController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQResumeInfoController>(); });
}

void KQResumeInfoController::viewDidLoad() {
    std::fprintf(stderr, "resume details: the resume as a company sees it comes with the talent screens\n");
}
