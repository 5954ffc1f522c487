#include "Classes/Community/KQZhuanFaController.h"

#include <cstdio>

void KQZhuanFaController::viewDidLoad() {
    setTitle("转发动态");
    std::fprintf(stderr, "repost: writing and sending a repost come with the feed screens\n");
}
