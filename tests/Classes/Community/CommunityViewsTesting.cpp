#include "tests/Classes/Community/CommunityViewsTesting.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "Classes/Community/CommunityScenes.h"
#include "Classes/Jobs/JobsScenes.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RecordMapper.h"
#include "sandbox/BackendServer.h"

namespace kqx::testing {

void CommunityViewsTest::SetUp() {
    AccountScreensTest::SetUp();
    registerJobsScenes();
    registerCommunityScenes();
}

nlohmann::json CommunityViewsTest::statusRecord(const nlohmann::json& extra) {
    nlohmann::json record = {
        {"ID", "9001"},
        {"UserId", "561207"},
        {"UserName", "金辉珠宝"},
        {"UserHeadPath", ""},
        {"LevelId", "3"},
        {"LevelName", "银牌"},
        {"CreateDateTime", "2026-12-14 10:30"},
        {"DynamicConyent", "新款古法黄金手镯上架，欢迎@林晓雨(238514)来看"},
        {"DynamicType", "1"},
        {"SourceDynamicId", "9001"},
        {"FromMsg", "0"},
        {"FromUserIdlist", ""},
        {"IsAttention", "1"},
        {"IsWatch", "False"},
        {"TopCount", 0},
        {"ReviewCount", 2},
        {"ForwardingCount", 0},
        {"TOPReviewList",
         {{{"ID", 1}, {"Content", "@李四(300101):好看"}, {"CreateDateTime", "10:40"}},
          {{"ID", 2}, {"Content", "@王五(300102):多少钱"}, {"CreateDateTime", "10:45"}}}},
    };
    for (const auto& [key, value] : extra.items()) record[key] = value;
    return record;
}

std::shared_ptr<KQStatusModel> CommunityViewsTest::status(const nlohmann::json& extra) {
    return std::make_shared<KQStatusModel>(base::recordFromJson<KQStatusModel>(statusRecord(extra)));
}

nlohmann::json CommunityViewsTest::statusPage(int rows, int firstId, const std::string& timeFlag) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < rows; ++i) list.push_back(statusRecord({{"ID", std::to_string(firstId + i)}}));
    nlohmann::json answer = sandbox::envelope("1", "", std::move(list));
    if (!timeFlag.empty()) answer["timeFlag"] = timeFlag;
    return answer;
}

std::shared_ptr<ui::ViewController> CommunityViewsTest::host(const std::shared_ptr<ui::View>& view) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->view()->addSubview(view);
    show(screen);
    return screen;
}

void CommunityViewsTest::TearDown() {
    releaseAnswers();
    AccountScreensTest::TearDown();
}

void CommunityViewsTest::AnswerGate::wait() {
    std::unique_lock<std::mutex> lock(mutex);
    // A test that forgot to open it must not hang the server.
    opened.wait_for(lock, std::chrono::seconds(int(kCrossThreadLimit)), [this] { return open; });
}

void CommunityViewsTest::releaseAnswers() {
    {
        std::lock_guard<std::mutex> lock(gate_->mutex);
        gate_->open = true;
    }
    gate_->opened.notify_all();
}

void CommunityViewsTest::script(const std::string& controller, const std::string& action,
                                CommunityAnswer answer, bool held) {
    if (held) {
        std::lock_guard<std::mutex> lock(gate_->mutex);
        gate_->open = false;
    }
    std::shared_ptr<AnswerGate> gate = held ? gate_ : nullptr;
    backend->handleRaw(controller, action, [this, gate, answer](const sandbox::BackendRequest&) {
        if (gate) gate->wait();
        switch (answer) {
            case CommunityAnswer::Accepted:
                return sandbox::RawAnswer{200, backend->encodeAnswer(sandbox::envelope("1", "操作成功"))};
            case CommunityAnswer::Refused:
                return sandbox::RawAnswer{200, backend->encodeAnswer(sandbox::envelope("0", kRefusal))};
            case CommunityAnswer::NoNetwork:
                break;
        }
        return sandbox::RawAnswer{503, "unavailable"};
    });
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
