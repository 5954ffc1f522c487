#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

void KQPositionAndCompanyDetailsController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(
        kStoryboard, [] { return std::make_shared<KQPositionAndCompanyDetailsController>(); });
}

void KQPositionAndCompanyDetailsController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    std::fprintf(stderr, "position details: the position and company tabs come with the position pages\n");
}
