#include "Classes/Company/KQCompanyProfileTableViewController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQCompanyProfileTableViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(
        kStoryboard, [] { return std::make_shared<KQCompanyProfileTableViewController>(); });
}

void KQCompanyProfileTableViewController::checkNews() {
    std::fprintf(stderr, "company centre: its counts come with the company screens\n");
}
