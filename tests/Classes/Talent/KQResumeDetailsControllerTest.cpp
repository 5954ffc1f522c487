/*
 * Checks that a resume page takes its title from whose resume it shows: the signed-in account's
 * own UserId gives the preview title, another id or an empty one gives the details title.
 */
#include "Classes/Talent/KQResumeDetailsController.h"

#include <gtest/gtest.h>

#include <memory>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"

namespace {

TEST(KQResumeDetailsControllerTest, TitledAPreviewForTheOwnResumeElseDetails) {
    KQAccount account;
    account.UserId = "238514";
    account.UserType = "0";
    account.passwd = "x";
    KQAccountTool::saveAccount(account);
    struct Case {
        const char* toUserId;
        const char* title;
    };
    for (const Case c : {Case{"238514", "简历预览"}, Case{"238515", "简历详情"}, Case{"", "简历详情"}}) {
        SCOPED_TRACE(c.toUserId);
        auto details = std::make_shared<KQResumeDetailsController>();
        details->setToUserId(c.toUserId);
        auto record = std::make_shared<KQReceiveResumeModel>();
        details->setModel(record);
        // Called for its effect alone: the title is read after the view has been asked for.
        details->view();
        EXPECT_EQ(details->title(), c.title);
        EXPECT_EQ(details->model(), record);
    }
}

}  // namespace
