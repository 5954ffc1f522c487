#include "Classes/Resume/KQResumeEditController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQResumeEditController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<KQResumeEditController>(); });
}

void KQResumeEditController::viewDidLoad() {
    std::fprintf(stderr, "resume editor: the resume overview comes with the resume screens\n");
}
