// The page names the company's screens report to the analytics service, one row per screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Company/KQPositonDetailController.h"
#include "Classes/Company/KQPositonManageController.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/ViewController.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

class KQCompanyAnalyticsTest : public kqx::testing::AccountScreensTest {
  protected:
    // The begin and end events logged under page, oldest first.
    static std::vector<std::string> eventsOf(const std::string& page) {
        std::vector<std::string> events;
        for (const auto& event : kits::Analytics::loggedEvents())
            if (event.page == page) events.push_back(event.event);
        return events;
    }
};

struct PageRow {
    const char* screen;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* pageName;
};

template <class Screen>
std::shared_ptr<ui::ViewController> make() {
    return std::make_shared<Screen>();
}

// Each company screen adds its row here.
std::vector<PageRow> pageRows() {
    return {
        {"posted positions", make<KQPositonManageController>, "职位管理页"},
        {"posted position detail", make<KQPositonDetailController>, "职位详情页"},
    };
}

TEST_F(KQCompanyAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    signIn(kCompanyId, "1");
    for (const auto& row : pageRows()) {
        SCOPED_TRACE(row.screen);
        auto screen = row.make();
        ASSERT_NE(screen, nullptr);
        show(std::make_shared<ui::ViewController>());
        push(screen);
        EXPECT_EQ(eventsOf(row.pageName), (std::vector<std::string>{"begin"}));
        push(std::make_shared<ui::ViewController>());
        EXPECT_EQ(eventsOf(row.pageName), (std::vector<std::string>{"begin", "end"}));
        // Let the screen's loads land before the next row starts afresh.
        ASSERT_TRUE(allAnswersLanded());
        show(std::make_shared<ui::ViewController>());
    }
}

}  // namespace
