#include "Classes/Jobs/KQSearchPositionViewController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQSearchPositionViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQSearchPositionViewController>(); });
}

void KQSearchPositionViewController::checkNews() {
    std::fprintf(stderr, "search: the new-position poll comes with the job-search screens\n");
}
