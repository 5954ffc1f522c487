#include "Classes/Community/StatusUtil.h"

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Clock.h"

namespace {

bool statusUtilMayGo(const std::optional<double>& last) {
    if (!last) return true;
    const double since = base::Clock::uptime() - *last;
    if (since > 0 && since < StatusUtil::kInterval) {
        KQProgressHUD::showError(StatusUtil::kTooSoonText);
        return false;
    }
    return true;
}

}  // namespace

StatusUtil& StatusUtil::shareInstance() {
    static StatusUtil instance;
    return instance;
}

bool StatusUtil::canSendStatus() const {
    return statusUtilMayGo(lastStatus_);
}

bool StatusUtil::canSendReply() const {
    return statusUtilMayGo(lastReply_);
}

void StatusUtil::updateLastSendStatusTimestamp() {
    lastStatus_ = base::Clock::uptime();
}

void StatusUtil::updateLastSendReplyTimestamp() {
    lastReply_ = base::Clock::uptime();
}

void StatusUtil::reset() {
    lastStatus_.reset();
    lastReply_.reset();
}
