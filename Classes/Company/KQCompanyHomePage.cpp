#include "Classes/Company/KQCompanyHomePage.h"

#include "platform/ui/Storyboard.h"

void KQCompanyHomePage::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<KQCompanyHomePage>(); });
}
