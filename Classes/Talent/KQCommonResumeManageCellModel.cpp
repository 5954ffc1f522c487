#include "Classes/Talent/KQCommonResumeManageCellModel.h"

#include "Classes/Kit/categories/NSDate+Extension.h"
#include "platform/base/Date.h"

std::string KQCommonResumeManageCellModel::genderText() const {
    return Gender == "1" ? "男" : "女";
}

std::string KQCommonResumeManageCellModel::regionPartAfterLastDash(const std::string& region) {
    const std::string head = region.substr(0, region.find(' '));
    const auto dash = head.rfind('-');
    return dash == std::string::npos ? head : head.substr(dash + 1);
}

std::string KQCommonResumeManageCellModel::cityText() const {
    return regionPartAfterLastDash(NativeLand.value_or(""));
}

std::string KQCommonResumeManageCellModel::timeText() const {
    const auto changed = base::dates::parse(UpdateDate.value_or(""), "yyyy/MM/dd HH:mm:ss");
    if (!changed) return "";
    return base::dates::format(*changed, Extension::isToday(*changed) ? "HH时mm分" : "MM月dd日");
}

std::string KQCommonResumeManageCellModel::statusText() const {
    return "【" + DisposeStatus.value_or("") + "】";
}
