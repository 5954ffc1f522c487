#include "Classes/Community/ExperienceDetailsViewController.h"

#include <cstdio>

void ExperienceDetailsViewController::viewDidLoad() {
    std::fprintf(stderr, "the experience details: this page comes with the community screens\n");
}
