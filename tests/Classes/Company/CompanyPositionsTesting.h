#pragma once

// What the tests of the company's position screens share: the demo company signed in against
// the sandbox on loopback, its position list pushed above a plain screen.
#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQWorkMangewCell.h"
#include "Classes/Jobs/KQPositionDetailsController.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {

// The header names a request carried, in order, of those given.
inline std::vector<std::string> headerOrder(const sandbox::BackendRequest& request,
                                            const std::set<std::string>& names) {
    std::vector<std::string> order;
    for (const auto& [name, value] : request.rawHeaders)
        if (names.count(name)) order.push_back(name);
    return order;
}

class CompanyPositionsTest : public AccountScreensTest {
  protected:
    // The demo company's newest position, open, with three unopened resumes; and the next ones.
    static constexpr const char* kNewest = "810026";
    static constexpr const char* kYearly = "810030";
    static constexpr const char* kClosed = "810007";

    void SetUp() override {
        AccountScreensTest::SetUp();
        signIn(kCompanyId, "1");
        KQPositonManageController::registerScene();
        KQPositionDetailsController::registerScene();
    }
    void TearDown() override {
        backend->releaseHeld();
        AccountScreensTest::TearDown();
    }

    // The list above a plain screen, its first load landed.
    std::shared_ptr<KQPositonManageController> openList() {
        show(std::make_shared<ui::ViewController>());
        auto list = push(std::make_shared<KQPositonManageController>());
        EXPECT_TRUE(allAnswersLanded());
        return list;
    }

    // The cell of a section, scrolled into view.
    std::shared_ptr<KQWorkMangewCell> cellAt(KQPositonManageController& list, int section) {
        auto table = list.tableView();
        table->scrollToRowAtIndexPath({section, 0}, ui::TableViewScrollPosition::Top, false);
        driver.settle();
        return std::dynamic_pointer_cast<KQWorkMangewCell>(table->cellForRowAtIndexPath({section, 0}));
    }

    static int sectionOf(const KQPositonManageController& list, const std::string& id) {
        const auto& rows = list.dataArr();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->ID == id) return static_cast<int>(i);
        return -1;
    }

    std::string topClassName() {
        driver.settle();
        auto navigation = driver.navigationController();
        return navigation && navigation->topViewController() ? navigation->topViewController()->className() : "";
    }

    // A position as the list answer carries it.
    static nlohmann::json offer(const std::string& id, const std::string& name, const std::string& state = "1") {
        return {{"ID", id}, {"PostName", name}, {"PostStatus", state}, {"JobType", "全职"}, {"Payroll", "面议"}};
    }
    // The list answers these positions from now on.
    void answerOffers(std::vector<nlohmann::json> offers) {
        backend->handle("MemberContacts", "GetJobOffers", [offers](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json(offers));
        });
    }
};

}  // namespace kqx::testing
