#include "Classes/Talent/KQSearchResumeController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

void KQSearchResumeController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQSearchResumeController>(); });
}

void KQSearchResumeController::viewDidLoad() {
    setTitle("搜索简历");
    view()->setBackgroundColor(ui::Color::white());
    std::fprintf(stderr, "resume search: the search form comes with the talent screens\n");
}
