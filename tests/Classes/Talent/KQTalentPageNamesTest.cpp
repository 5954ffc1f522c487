/*
 * Checks the page names of three screens that show a resume record. The fixture registers the
 * talent scenes and signs the company in before the test, which then passes expectPageNames a row
 * for each screen, with withRecord as the factory that supplies a blank record.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Classes/Talent/KQInterviewInviteController.h"
#include "Classes/Talent/KQInterviewManageResumeController.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "Classes/Talent/TalentScenes.h"
#include "tests/support/PageNamesTesting.h"

namespace {

class KQTalentPageNamesTest : public kqx::testing::PageNamesTest {
  protected:
    void SetUp() override {
        // Overriding SetUp replaces the base version, so it is called explicitly, and first, to
        // have the base fixture ready before the sign-in.
        PageNamesTest::SetUp();
        registerTalentScenes();
        signIn(kCompanyId, "1");
    }
    // The resume pages show a record their opener holds.
    template <class Screen>
    static std::shared_ptr<ui::ViewController> withRecord() {
        auto screen = std::make_shared<Screen>();
        screen->setModel(std::make_shared<KQReceiveResumeModel>());
        return screen;
    }
};

TEST_F(KQTalentPageNamesTest, EachScreenReportsItsPageName) {
    expectPageNames({
        {"KQResumeInfoController", withRecord<KQResumeInfoController>, "简历信息页"},
        {"KQInterviewManageResumeController", withRecord<KQInterviewManageResumeController>,
         "面试管理中的简历详情页"},
        {"KQInterviewInviteController", withRecord<KQInterviewInviteController>, "面试邀请页"},
    });
}

}  // namespace
