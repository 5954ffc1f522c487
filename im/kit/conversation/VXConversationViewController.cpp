#include "im/kit/conversation/VXConversationViewController.h"

#include <cstdio>

#include "platform/ui/View.h"

void VXConversationViewController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    std::fprintf(stderr, "conversation %u/%s: the history and input bar come with the kit's screens\n",
                 conversationType_, targetId_.c_str());
}
