#include "Classes/Jobs/KQPositionActions.h"

#include "Classes/Foundation/KQPositionDetailsModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

KQPositionActions::KQPositionActions(ui::ViewController& tab, std::shared_ptr<KQPositionDetailsModel> model)
    : tab_(tab), model_(std::move(model)) {}

KQPositionActions::~KQPositionActions() = default;

std::shared_ptr<ui::View> KQPositionActions::makeBottomBar(double width) {
    return std::make_shared<ui::View>(ui::Rect{0, 0, width, kBarHeight});
}

std::string KQPositionActions::mainButtonTitle(const KQPositionDetailsModel& model) {
    return model.IsApply || model.IsNeedCall != 0 ? "电话联系" : "申请职位";
}

std::vector<std::string> KQPositionActions::contactMenuItems(const KQPositionDetailsModel& model) {
    if (!model.IsApply && model.IsNeedCall == 0) return {"电话联系", "发短信", "站内沟通"};
    return {"发短信", "站内沟通"};
}

void KQPositionActions::mainBtnClick(ui::Button*) {}
void KQPositionActions::moreBtnClick(ui::Button*) {}
void KQPositionActions::collection(ui::Button*) {}
void KQPositionActions::share(ui::Button*) {}
void KQPositionActions::callPhone() {}
void KQPositionActions::message() {}
void KQPositionActions::talk() {}
void KQPositionActions::back() {}
void KQPositionActions::sqBtnClick(ui::Button*) {}
void KQPositionActions::scBtnClick(ui::Button*) {}
void KQPositionActions::qxscBtnClick(ui::Button*) {}
void KQPositionActions::fxBtnClick() {}
void KQPositionActions::alertWithTitle(const std::string&, const std::string&) {}
void KQPositionActions::notMethod() {}
void KQPositionActions::clickedButtonAtIndex(ui::ActionSheet&, int) {}
