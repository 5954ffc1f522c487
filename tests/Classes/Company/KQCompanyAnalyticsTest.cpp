// The page names the company's screens report to the analytics service, one row per screen.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/Company/KQCompanyAuthenController.h"
#include "Classes/Company/KQCompanyHomePage.h"
#include "Classes/Company/KQCompanyInfoEditController.h"
#include "Classes/Company/KQCompanyIntroController.h"
#include "Classes/Company/KQCompanyProfileTableViewController.h"
#include "Classes/Company/KQContactController.h"
#include "Classes/Company/KQPositonDetailController.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQXAddWorkController.h"
#include "tests/support/PageNamesTesting.h"

namespace {

using kqx::testing::makeScreen;
using kqx::testing::PageRow;

// The fixture's body is empty: signing in and checking page names come from outside this class,
// and the test below only supplies the account and the table.
class KQCompanyAnalyticsTest : public kqx::testing::PageNamesTest {};

// Each company screen adds its row here.
std::vector<PageRow> pageRows() {
    // A row holds a label, a factory for the screen and the page name it must report.
    // makeScreen<T> is named and not called, so building the table creates no screen.
    return {
        {"posted positions", makeScreen<KQPositonManageController>, "职位管理页"},
        {"posted position detail", makeScreen<KQPositonDetailController>, "职位详情页"},
        {"posting form", makeScreen<KQXAddWorkController>, "发布或修改招聘岗位页"},
        {"qualification authentication", makeScreen<KQCompanyAuthenController>, "资质认证页"},
        {"company information", makeScreen<KQCompanyInfoEditController>, "公司信息编辑页"},
        {"company introduction", makeScreen<KQCompanyIntroController>, "公司介绍编辑页"},
        {"contact details", makeScreen<KQContactController>, "公司联系方式页"},
        {"company home", makeScreen<KQCompanyHomePage>, "企业首页"},
        {"company centre", makeScreen<KQCompanyProfileTableViewController>, "企业中心页"},
    };
}

TEST_F(KQCompanyAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    // The sign-in comes before the rows are handed over, because their factories build the screens
    // later, and those screens must find the company account already in place.
    signIn(kCompanyId, "1");
    expectPageNames(pageRows());
}

}  // namespace
