#include "tests/Classes/Community/CommunityViewsTesting.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/CommunityScenes.h"
#include "Classes/Jobs/JobsScenes.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "sandbox/BackendServer.h"

namespace kqx::testing {

void CommunityViewsTest::SetUp() {
    AccountScreensTest::SetUp();
    registerJobsScenes();
    registerCommunityScenes();
}

std::shared_ptr<ui::ViewController> CommunityViewsTest::host(const std::shared_ptr<ui::View>& view) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->view()->addSubview(view);
    show(screen);
    return screen;
}

void CommunityViewsTest::script(const std::string& controller, const std::string& action,
                                CommunityAnswer answer) {
    switch (answer) {
        case CommunityAnswer::Accepted:
            backend->handle(controller, action, [](const sandbox::BackendRequest&) {
                return sandbox::envelope("1", "操作成功");
            });
            break;
        case CommunityAnswer::Refused:
            refuse(controller, action, kRefusal);
            break;
        case CommunityAnswer::NoNetwork:
            failToAnswer(controller, action);
            break;
    }
}

bool CommunityViewsTest::waitForFailureNotice(CommunityAnswer answer) {
    if (answer == CommunityAnswer::Refused) return waitForHud(kRefusal);
    if (answer == CommunityAnswer::NoNetwork) return waitForHud(KQProgressHUD::kNotNetWorkText);
    return true;
}

std::string CommunityViewsTest::sentValue(const std::string& action, const std::string& header) {
    auto request = backend->lastRequest(action);
    return request ? request->valueOr(header) : std::string();
}

}  // namespace kqx::testing
