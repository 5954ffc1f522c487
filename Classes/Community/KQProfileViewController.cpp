#include "Classes/Community/KQProfileViewController.h"

#include <cstdio>

void KQProfileViewController::viewDidLoad() { setTitle("我的"); }

void KQProfileViewController::checkNews() {
    std::fprintf(stderr, "profile: the personal centre's counts come with the community screens\n");
}
