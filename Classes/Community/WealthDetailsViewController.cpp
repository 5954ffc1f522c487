#include "Classes/Community/WealthDetailsViewController.h"

#include <cstdio>

void WealthDetailsViewController::viewDidLoad() {
    std::fprintf(stderr, "the gold-coin details: this page comes with the community screens\n");
}
