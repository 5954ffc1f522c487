// The page names the company's screens report to the analytics service, one row per screen.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/Company/KQCompanyHomePage.h"
#include "Classes/Company/KQCompanyProfileTableViewController.h"
#include "Classes/Company/KQPositonDetailController.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQXAddWorkController.h"
#include "tests/support/PageNamesTesting.h"

namespace {

using kqx::testing::makeScreen;
using kqx::testing::PageRow;

class KQCompanyAnalyticsTest : public kqx::testing::PageNamesTest {};

// Each company screen adds its row here.
std::vector<PageRow> pageRows() {
    return {
        {"posted positions", makeScreen<KQPositonManageController>, "职位管理页"},
        {"posted position detail", makeScreen<KQPositonDetailController>, "职位详情页"},
        {"posting form", makeScreen<KQXAddWorkController>, "发布或修改招聘岗位页"},
        {"company home", makeScreen<KQCompanyHomePage>, "企业首页"},
        {"company centre", makeScreen<KQCompanyProfileTableViewController>, "企业中心页"},
    };
}

TEST_F(KQCompanyAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    signIn(kCompanyId, "1");
    expectPageNames(pageRows());
}

}  // namespace
