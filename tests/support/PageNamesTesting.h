#pragma once

// The page names screens report to the analytics service, tested as one table per subsystem:
// each row's screen, pushed above a plain screen, logs "begin" under its page name, and "end"
// once another screen covers it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/Analytics.h"
#include "platform/ui/ViewController.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {

struct PageRow {
    const char* screen;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* pageName;
};

template <class Screen>
std::shared_ptr<ui::ViewController> makeScreen() {
    return std::make_shared<Screen>();
}

class PageNamesTest : public AccountScreensTest {
  protected:
    // The begin and end events logged under page, oldest first.
    static std::vector<std::string> eventsOf(const std::string& page) {
        std::vector<std::string> events;
        for (const auto& event : kits::Analytics::loggedEvents())
            if (event.page == page) events.push_back(event.event);
        return events;
    }

    void expectPageNames(const std::vector<PageRow>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.screen);
            auto screen = row.make();
            ASSERT_NE(screen, nullptr);
            show(std::make_shared<ui::ViewController>());
            push(screen);
            EXPECT_EQ(eventsOf(row.pageName), (std::vector<std::string>{"begin"}));
            push(std::make_shared<ui::ViewController>());
            EXPECT_EQ(eventsOf(row.pageName), (std::vector<std::string>{"begin", "end"}));
            // Let the screen's loads land before the next row starts afresh.
            EXPECT_TRUE(allAnswersLanded());
            show(std::make_shared<ui::ViewController>());
        }
    }
};

}  // namespace kqx::testing
