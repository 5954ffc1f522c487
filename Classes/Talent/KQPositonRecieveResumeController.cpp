#include "Classes/Talent/KQPositonRecieveResumeController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

void KQPositonRecieveResumeController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQPositonRecieveResumeController>(); });
}

void KQPositonRecieveResumeController::viewDidLoad() {
    setTitle("收到的简历");
    view()->setBackgroundColor(ui::Color::groupTableViewBackground());
    std::fprintf(stderr, "received resumes: the resumes of a position come with the talent screens\n");
}

void KQPositonRecieveResumeController::viewWillDisappear(bool) {
    if (resumesLoaded_ && needsRefreshData_) needsRefreshData_(unread_);
}
