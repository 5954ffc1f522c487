#include "Classes/Talent/KQResumeDetailsController.h"

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "platform/ui/Storyboard.h"

void KQResumeDetailsController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<KQResumeDetailsController>(); });
}

std::string KQResumeDetailsController::titleFor(const std::string& toUserId) {
    auto account = KQAccountTool::account();
    const bool own = account && account->UserId == toUserId;
    return own ? "简历预览" : "简历详情";
}

void KQResumeDetailsController::viewDidLoad() {
    setTitle(titleFor(toUserId_));
}
