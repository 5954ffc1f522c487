/*
 * Checks the help screen, which asks the backend for its list of pages and shows one table row for
 * each. The busy text appears as soon as the view is loaded and goes once the answer is in.
 * Selecting a row pushes a web page with that entry's address and the page's own title. A refusal
 * and a failed request both leave the table empty and differ just in the notice shown.
 */
#include "Classes/Foundation/KQHelpViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

class KQHelpViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
        // A plain controller serves as the bottom of the stack, so that the help screen can be
        // pushed and left again.
        show(std::make_shared<ui::ViewController>());
    }

    // Reads the titles through the table's cells, not from data(), so a comparison covers what the
    // user sees. A row without a cell gives "(no cell)", which fails the comparison instead of
    // dereferencing null.
    std::vector<std::string> rows(const std::shared_ptr<KQHelpViewController>& help) {
        std::vector<std::string> texts;
        auto table = help->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath({0, row});
            texts.push_back(cell ? cell->textLabel()->text() : std::string("(no cell)"));
        }
        return texts;
    }
};

TEST_F(KQHelpViewControllerTest, ListsTheBackendsHelpPages) {
    // The view is loaded by hand before the push, so that the busy text can be looked for before
    // time is spent on the push and the answer.
    auto help = std::make_shared<KQHelpViewController>();
    (void)help->view();
    EXPECT_TRUE(driver.findByText("正在加载", false));  // the busy view, until the answer
    push(help);
    EXPECT_EQ(help->title(), "使用说明");
    EXPECT_EQ(help->tableView()->style(), ui::TableViewStyle::Grouped);
    ASSERT_TRUE(waitFor([&] { return help->data().size() == 4; }));
    EXPECT_FALSE(driver.findByText("正在加载", false));
    EXPECT_EQ(rows(help), (std::vector<std::string>{"如何注册与登录", "如何完善我的简历",
                                                    "如何搜索与申请职位", "企业如何发布职位"}));
    auto request = backend->lastRequest("GetInstructions");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->service, sandbox::Service::Center);
    EXPECT_EQ(request->controller, "MemberContacts");
    EXPECT_EQ(request->userId, kSeekerId);
}

TEST_F(KQHelpViewControllerTest, EachRowOpensItsPage) {
    auto help = push(std::make_shared<KQHelpViewController>());
    // The rows come from the answer, so selecting one has to wait until the four entries have
    // arrived.
    ASSERT_TRUE(waitFor([&] { return help->data().size() == 4; }));
    const char* titles[] = {"如何注册与登录", "如何完善我的简历", "如何搜索与申请职位", "企业如何发布职位"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(driver.selectRow(help->tableView(), 0, row));
        driver.settle();
        auto web =
            std::dynamic_pointer_cast<WebViewController>(driver.navigationController()->topViewController());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->url(), help->data()[size_t(row)].KeyUrl);
        // No fixed title is given to the web page, so its title changes once the page has loaded.
        // That is why the title is waited for below.
        EXPECT_FALSE(web->fixedTitle());
        EXPECT_TRUE(waitFor([&] { return web->title() == titles[row]; }));  // the page's own title
        driver.tapBack();
        driver.settle();
    }
}

TEST_F(KQHelpViewControllerTest, ARefusalShowsTheMessageAndAFailureTheNoNetworkNotice) {
    // Each row carries a function that prepares the backend's behaviour. It has to run before the
    // screen is pushed, because loading the view already starts the request.
    struct Case {
        const char* name;
        std::function<void()> answer;
        const char* hud;
    } cases[] = {
        {"refused", [&] { refuse("MemberContacts", "GetInstructions", "用户验证失败"); }, "用户验证失败"},
        {"no answer", [&] { failToAnswer("MemberContacts", "GetInstructions"); },
         KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.answer();
        auto help = push(std::make_shared<KQHelpViewController>());
        ASSERT_TRUE(waitForHud(c.hud));
        EXPECT_FALSE(driver.findByText("正在加载", false));
        EXPECT_TRUE(help->data().empty());
        EXPECT_EQ(help->tableView()->numberOfRowsInSection(0), 0);
        // Waits out the notice's display time and half a second more, so that a notice from one
        // round is gone before the next begins.
        driver.settle(KQProgressHUD::kTextDuration + 0.5);
    }
}

}  // namespace
