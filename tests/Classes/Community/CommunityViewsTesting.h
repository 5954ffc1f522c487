#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusModel.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "tests/support/AccountScreensFixture.h"

namespace ui {
class TableView;
}

namespace kqx::testing {

// How the backend takes a change a community view sends.
enum class CommunityAnswer { Accepted, Refused, NoNetwork };

struct CommunityAnswerCase {
    const char* name;
    CommunityAnswer answer;
};

// The three answers every change of a community view is tested with.
inline const std::vector<CommunityAnswerCase>& communityAnswers() {
    static const std::vector<CommunityAnswerCase> cases = {
        {"accepted", CommunityAnswer::Accepted},
        {"refused", CommunityAnswer::Refused},
        {"no network", CommunityAnswer::NoNetwork},
    };
    return cases;
}

// What a status list's action answers in one paging step.
struct StatusListAnswer {
    enum Kind { Rows, Refused, Failed } kind = Rows;
    int rows = 0;
    std::string timeFlag;
    int firstId = 9001;
    // The list's total, under the list's count key; absent when nullopt.
    std::optional<int> count;
};
inline StatusListAnswer statusRows(int rows, std::string timeFlag, int firstId = 9001,
                                   std::optional<int> count = std::nullopt) {
    return {StatusListAnswer::Rows, rows, std::move(timeFlag), firstId, count};
}
inline StatusListAnswer statusRefusal(std::optional<int> count = std::nullopt) {
    return {StatusListAnswer::Refused, 0, "", 0, count};
}
inline const StatusListAnswer kStatusListFailed{StatusListAnswer::Failed, 0, "", 0, std::nullopt};

// One paging step of a status list: the screen opens (else its footer starts), the action
// answers, and what was sent and what the list shows then.
struct StatusListStep {
    bool more;
    StatusListAnswer answer;
    const char* pageIndex;
    const char* createDateTime;
    std::size_t listed;
    ui::RefreshState footer;
    const char* hud = nullptr;  // a text the HUD shows then
    bool placeholder = false;   // the no-network view lies over the screen
};

// A named run of paging steps, on a screen of its own.
struct StatusListCase {
    const char* name;
    std::vector<StatusListStep> steps;
};

// How a status list's action names its paging fields and total.
struct StatusListPaging {
    std::string action;
    // The controller of the action.
    std::string controller = "CommunityContacts";
    bool lowerCamelKeys = false;
    std::string pageSize;
    std::string countKey;
    // Sent before the paging fields, checked at every step.
    std::vector<std::pair<std::string, std::string>> leading;
    // Puts the screen's own fields into every scripted answer.
    std::function<void(nlohmann::json& answer)> decorate;
    // The list's own records for a page of `rows` from firstId on; statuses when null.
    std::function<nlohmann::json(int rows, int firstId)> records;
};

// Community views on a plain screen of the key window's navigation stack, against the demo
// backend on loopback; the community's scenes and nibs are registered.
class CommunityViewsTest : public AccountScreensTest {
  protected:
    static constexpr const char* kCommunity = "CommunityContacts";
    static constexpr const char* kRefusal = "对方设置了隐私";

    void SetUp() override;
    void TearDown() override;

    // A status of 561207 (id "9001", not followed, two comments) with the fields of extra
    // put over it, mapped as a list maps it.
    static std::shared_ptr<KQStatusModel> status(const nlohmann::json& extra);
    // The same status as the service sends it, with the fields of extra put over it.
    static nlohmann::json statusRecord(const nlohmann::json& extra);
    // An accepted list answer of `rows` such statuses with the ids firstId onwards ("9001" ...),
    // carrying timeFlag when it is not empty.
    static nlohmann::json statusPage(int rows, int firstId, const std::string& timeFlag = "");

    // Scripts the list's action to answer as the step says.
    void scriptStatusList(const StatusListPaging& paging, const StatusListAnswer& answer);
    // Runs the steps of one list: open() pushes the screen and gives its table; listed() counts
    // its rows.
    void runStatusListSteps(const StatusListPaging& paging, const std::vector<StatusListStep>& steps,
                            const std::function<std::shared_ptr<ui::TableView>()>& open,
                            const std::function<std::size_t()>& listed);

    // Runs each case on a new screen that open() pushes (a list screen with tableView() and
    // dataArr()), then puts a plain screen back at the root; returns the last case's screen.
    template <class Screen>
    std::shared_ptr<Screen> runStatusListCases(const StatusListPaging& paging,
                                               const std::vector<StatusListCase>& cases,
                                               const std::function<std::shared_ptr<Screen>()>& open) {
        return runStatusListCases<Screen>(paging, cases, open,
                                          [](const Screen& screen) { return screen.dataArr().size(); });
    }
    // The same for a screen whose rows listed() counts.
    template <class Screen>
    std::shared_ptr<Screen> runStatusListCases(const StatusListPaging& paging,
                                               const std::vector<StatusListCase>& cases,
                                               const std::function<std::shared_ptr<Screen>()>& open,
                                               const std::function<std::size_t(const Screen&)>& listed) {
        std::shared_ptr<Screen> screen;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            runStatusListSteps(
                paging, c.steps,
                [&] {
                    screen = open();
                    return screen->tableView();
                },
                [&] { return listed(*screen); });
            show(std::make_shared<ui::ViewController>());
        }
        return screen;
    }

    // A plain screen at the root of the window's navigation stack with view on its view.
    std::shared_ptr<ui::ViewController> host(const std::shared_ptr<ui::View>& view);
    // Scripts controller/action to answer as the case says ("1", a refusal with kRefusal, or
    // an HTTP failure). Held: the answer waits until releaseAnswers(), so that a test can act
    // while the request runs.
    void script(const std::string& controller, const std::string& action, CommunityAnswer answer,
                bool held = false);
    void releaseAnswers();
    // Whether the HUD says what the case's answer should make it say: kRefusal for a refusal,
    // the no-network notice without network.
    bool waitForFailureNotice(CommunityAnswer answer);
    // Pops the top screen and lets pass the second after which the navigation controller
    // hides whatever HUD shows, so that it cannot take a notice the next case waits for.
    void popScreen();
    // The deciphered header of the last request of action ("" when none).
    std::string sentValue(const std::string& action, const std::string& header);

  private:
    // Held answers wait on this; the server's threads read it while the test opens it.
    struct AnswerGate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void wait();
    };
    std::shared_ptr<AnswerGate> gate_ = std::make_shared<AnswerGate>();
};

}  // namespace kqx::testing
