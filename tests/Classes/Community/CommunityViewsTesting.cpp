/*
 * Builds the scripted answers and the paging walk that the community view tests share. Status
 * records start as JSON, go into an envelope and are handed to the backend as raw answers; a test
 * then drives the screen and compares the request that was sent with what the list shows. An
 * answer has to be scripted before the action that asks for it. Held answers wait on one gate
 * shared by the test and the backend's handlers, and teardown opens it before the base fixture
 * goes down.
 */
#include "tests/Classes/Community/CommunityViewsTesting.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "Classes/Community/CommunityScenes.h"
#include "Classes/Jobs/JobsScenes.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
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
    // Fields are replaced whole, not merged: an extra TOPReviewList takes the place of both
    // comments, and a key the record lacks is added.
    for (const auto& [key, value] : extra.items()) record[key] = value;
    return record;
}

std::shared_ptr<KQStatusModel> CommunityViewsTest::status(const nlohmann::json& extra) {
    return std::make_shared<KQStatusModel>(base::recordFromJson<KQStatusModel>(statusRecord(extra)));
}

nlohmann::json CommunityViewsTest::statusPage(int rows, int firstId, const std::string& timeFlag) {
    nlohmann::json list = nlohmann::json::array();
    // statusPage(3, 9001) gives the IDs "9001", "9002" and "9003"; SourceDynamicId stays "9001" in
    // each, as only ID is put over.
    for (int i = 0; i < rows; ++i) list.push_back(statusRecord({{"ID", std::to_string(firstId + i)}}));
    nlohmann::json answer = sandbox::envelope("1", "", std::move(list));
    if (!timeFlag.empty()) answer["timeFlag"] = timeFlag;
    return answer;
}

void CommunityViewsTest::scriptStatusList(const StatusListPaging& paging, const StatusListAnswer& answer) {
    // The failure is the default, so a Failed step skips the block below and carries neither a
    // total nor the screen's own fields.
    sandbox::RawAnswer raw{503, "unavailable"};
    if (answer.kind != StatusListAnswer::Failed) {
        nlohmann::json envelope = sandbox::envelope("0", kRefusal);
        if (answer.kind == StatusListAnswer::Rows) {
            envelope = paging.records
                           ? sandbox::envelope("1", "", paging.records(answer.rows, answer.firstId))
                           : statusPage(answer.rows, answer.firstId);
            if (!answer.timeFlag.empty()) envelope["timeFlag"] = answer.timeFlag;
        }
        // Set for refusals as well as rows. decorate runs last, so it sees the finished envelope
        // and may replace anything in it.
        if (answer.count) envelope[paging.countKey] = *answer.count;
        if (paging.decorate) paging.decorate(envelope);
        raw = {200, backend->encodeAnswer(envelope)};
    }
    // The answer is captured by value because the handler runs after this function has returned.
    backend->handleRaw(paging.controller, paging.action,
                       [raw](const sandbox::BackendRequest&) { return raw; });
}

void CommunityViewsTest::runStatusListSteps(const StatusListPaging& paging,
                                            const std::vector<StatusListStep>& steps,
                                            const std::function<std::shared_ptr<ui::TableView>()>& open,
                                            const std::function<std::size_t()>& listed) {
    const bool lower = paging.lowerCamelKeys;
    const char* operateKey = lower ? "operateType" : "OperateType";
    const char* createKey = lower ? "createDateTime" : "CreateDateTime";
    const char* pageKey = lower ? "pageIndex" : "PageIndex";
    const char* sizeKey = lower ? "pageSize" : "PageSize";
    std::shared_ptr<ui::TableView> table;
    int number = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++number));
        // The answer and the request count come before the screen opens or the footer starts;
        // later, the request could meet the previous step's answer or already be part of the
        // count.
        scriptStatusList(paging, step.answer);
        const size_t asked = requestCount(paging.action);
        if (step.more) {
            // A run must begin with an opening step: with more set on the first one there is no
            // table yet, and the assertion ends the run.
            ASSERT_NE(table, nullptr);
            table->refreshFooter()->beginRefreshing();
        } else {
            // A notice left from an earlier screen would otherwise satisfy this step's wait for a
            // HUD text.
            KQProgressHUD::hideHUD();
            table = open();
        }
        ASSERT_TRUE(waitForRequest(paging.action, asked + 1));
        ASSERT_TRUE(allAnswersLanded());
        const auto sent = *backend->lastRequest(paging.action);
        for (const auto& [name, value] : paging.leading) EXPECT_EQ(sent.valueOr(name), value) << name;
        EXPECT_EQ(sent.valueOr(operateKey), "more");
        // The fallback tells a field that was not sent from one sent empty, so a step that wants
        // no time at all expects "(absent)".
        EXPECT_EQ(sent.valueOr(createKey, "(absent)"), step.createDateTime);
        EXPECT_EQ(sent.valueOr(pageKey), step.pageIndex);
        EXPECT_EQ(sent.valueOr(sizeKey), paging.pageSize);
        // Only the list's own spelling of the paging keys travels.
        for (const char* other :
             {lower ? "PageIndex" : "pageIndex", lower ? "CreateDateTime" : "createDateTime"})
            EXPECT_FALSE(rawHeader(sent, other).has_value()) << other;
        EXPECT_EQ(listed(), step.listed);
        // Rows in every section: some lists give each entry a section of its own.
        int rows = 0;
        // Three entries count as 3 whether they are three rows of one section or three sections of
        // one row.
        for (int section = 0; section < table->numberOfSections(); ++section)
            rows += table->numberOfRowsInSection(section);
        EXPECT_EQ(rows, static_cast<int>(step.listed));
        EXPECT_EQ(table->refreshFooter()->state(), step.footer);
        // A null hud leaves the HUD unchecked, while the placeholder is checked both ways.
        if (step.hud) EXPECT_TRUE(waitForHud(step.hud));
        EXPECT_EQ(driver.findByClassName("NoNetWorkView") != nullptr, step.placeholder);
    }
}

std::shared_ptr<ui::ViewController> CommunityViewsTest::host(const std::shared_ptr<ui::View>& view) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->view()->addSubview(view);
    show(screen);
    return screen;
}

void CommunityViewsTest::TearDown() {
    // Opened first, so that a handler still waiting can finish instead of holding up the base
    // teardown until its time limit.
    releaseAnswers();
    AccountScreensTest::TearDown();
}

void CommunityViewsTest::AnswerGate::wait() {
    // Waiting gives up the mutex, which lets releaseAnswers take it. A gate that is already open
    // passes at once, and after the time limit the answer is sent anyway.
    std::unique_lock<std::mutex> lock(mutex);
    // A test that forgot to open it must not hang the server.
    opened.wait_for(lock, std::chrono::seconds(int(kCrossThreadLimit)), [this] { return open; });
}

void CommunityViewsTest::releaseAnswers() {
    {
        // The flag changes under the mutex, so a waiter cannot miss it between its check and its
        // sleep.
        std::lock_guard<std::mutex> lock(gate_->mutex);
        gate_->open = true;
    }
    gate_->opened.notify_all();
}

void CommunityViewsTest::script(const std::string& controller, const std::string& action,
                                CommunityAnswer answer, bool held) {
    if (held) {
        // All held scripts share this gate: closing it also holds later requests to handlers
        // scripted as held before, and one release frees them all.
        std::lock_guard<std::mutex> lock(gate_->mutex);
        gate_->open = false;
    }
    // Null for an answer that is not held. The handler keeps its own reference to the gate.
    std::shared_ptr<AnswerGate> gate = held ? gate_ : nullptr;
    backend->handleRaw(controller, action, [this, gate, answer](const sandbox::BackendRequest&) {
        if (gate) gate->wait();
        switch (answer) {
            case CommunityAnswer::Accepted:
                return sandbox::RawAnswer{200, backend->encodeAnswer(sandbox::envelope("1", "操作成功"))};
            case CommunityAnswer::Refused:
                return sandbox::RawAnswer{200, backend->encodeAnswer(sandbox::envelope("0", kRefusal))};
            // Leaves the switch for the 503 below: an HTTP failure plays the part of a missing
            // network.
            case CommunityAnswer::NoNetwork:
                break;
        }
        return sandbox::RawAnswer{503, "unavailable"};
    });
}

bool CommunityViewsTest::waitForFailureNotice(CommunityAnswer answer) {
    // An accepted change has no failure notice, so that case returns true without looking at the
    // HUD.
    if (answer == CommunityAnswer::Refused) return waitForHud(kRefusal);
    if (answer == CommunityAnswer::NoNetwork) return waitForHud(KQProgressHUD::kNotNetWorkText);
    return true;
}

void CommunityViewsTest::popScreen() {
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle(1.1);
}

std::string CommunityViewsTest::sentValue(const std::string& action, const std::string& header) {
    auto request = backend->lastRequest(action);
    return request ? request->valueOr(header) : std::string();
}

}  // namespace kqx::testing
