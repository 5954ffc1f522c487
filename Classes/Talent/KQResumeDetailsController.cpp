#include "Classes/Talent/KQResumeDetailsController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQResumeDetailsController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<KQResumeDetailsController>(); });
}

void KQResumeDetailsController::viewDidLoad() {
    std::fprintf(stderr, "resume details: a resume by user id comes with the talent screens\n");
}
