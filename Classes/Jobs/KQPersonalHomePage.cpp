#include "Classes/Jobs/KQPersonalHomePage.h"

#include "platform/ui/Storyboard.h"

void KQPersonalHomePage::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<KQPersonalHomePage>(); });
}
