#include "Classes/Community/ExperienceDetailsViewController.h"

#include <cstdio>
#include <memory>

#include "platform/ui/Storyboard.h"

void ExperienceDetailsViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<ExperienceDetailsViewController>(); });
}

void ExperienceDetailsViewController::viewDidLoad() {
    std::fprintf(stderr, "the experience details: this page comes with the community screens\n");
}
