#include "Classes/Community/WealthDetailsViewController.h"

#include <cstdio>
#include <memory>

#include "platform/ui/Storyboard.h"

void WealthDetailsViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<WealthDetailsViewController>(); });
}

void WealthDetailsViewController::viewDidLoad() {
    std::fprintf(stderr, "the gold-coin details: this page comes with the community screens\n");
}
