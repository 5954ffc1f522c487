#include "Classes/Resume/KQResumeStateViewController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQResumeStateViewController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQResumeStateViewController>(); });
}

void KQResumeStateViewController::viewDidLoad() {
    std::fprintf(stderr, "resume states: the lists (first %d) come with the resume screens\n", initViewIndex_);
}
