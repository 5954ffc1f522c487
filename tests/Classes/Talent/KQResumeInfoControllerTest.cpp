/*
 * Opens the resume pages inside a navigation stack and checks what they lay out, what their invite
 * controls do and who may see them. A test takes the record from candidate() or withEntries(),
 * changes it, hands it to a page through setModel and only then opens the page, so the page builds
 * itself from finished data. The record is a shared pointer, which lets a test see a change made
 * by the page's action bar on its own copy of the pointer. Presses and sends finish later, so
 * results are read after settle() or waitFor(). layout() turns a page's content into strings, so
 * one comparison covers the order, the kind and the spacing of its views.
 */
#include "Classes/Talent/KQResumeInfoController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/widgets/KQADUtil.h"
#include "Classes/Resume/KQResumeHeadView.h"
#include "Classes/Talent/KQInterviewInviteController.h"
#include "Classes/Talent/KQInterviewManageResumeController.h"
#include "Classes/Talent/KQResumeDetailsBottomView.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StackConstraints.h"
#include "tests/Classes/Talent/TalentInviteTesting.h"

namespace {

class KQResumeInfoControllerTest : public kqx::testing::TalentInviteTest {
  protected:
    // Shows a bare controller first and pushes the page onto it, so the page under test is not the
    // root of the stack. Loops can call this once per case because each call starts with a new
    // base controller. The page comes back with the type it was passed in.
    template <class Page>
    std::shared_ptr<Page> open(std::shared_ptr<Page> page) {
        show(std::make_shared<ui::ViewController>());
        push(page);
        return page;
    }
    // Both lists are always replaced, so a count of 0 gives the record an empty list instead of
    // whatever candidate() put there. The entries carry just a company or a school name, which is
    // enough for a block to be built for each.
    static std::shared_ptr<KQReceiveResumeModel> withEntries(int works, int educations,
                                                             const std::string& intro) {
        auto record = candidate();
        record->SelfIntroduction = intro;
        record->workExperienceInfo = std::vector<KQWorkExperienceModel>(works);
        for (auto& work : *record->workExperienceInfo) work.ExperienceCompany = "深圳金辉珠宝有限公司";
        record->educationInfo = std::vector<KQEduModel>(educations);
        for (auto& education : *record->educationInfo)
            education.EducationalInstitutions = "中国地质大学（武汉）";
        return record;
    }
    // The content's views as "name@gap" (gap: top minus the bottom of the view above), top
    // down; a title bar by its button's title, the end button by its title; then "end@" the
    // content's bottom below the last view.
    static std::vector<std::string> layout(const ui::View& content) {
        std::vector<std::string> rows;
        // Starting at 0 makes the first row's number that view's own top. If a view ends at 100
        // and the next begins at 110, the next row reads "@10". The cast to int drops fractions,
        // so a half-point difference may not show.
        double bottom = 0;
        for (const auto& view : content.subviews()) {
            std::string name = view->className();
            // A bare button is tested first, so the end button is named by its title. A plain
            // "View" counts as a title bar only when its first subview is a button; otherwise it
            // keeps its class name, and "?" stands for a missing title.
            if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
                name = button->titleForState(ui::ControlStateNormal).value_or("?");
            else if (name == "View" && !view->subviews().empty())
                if (auto title = std::dynamic_pointer_cast<ui::Button>(view->subviews().front()))
                    name = title->currentTitle().value_or("?");
            rows.push_back(name + "@" + std::to_string(int(view->frame().y() - bottom)));
            bottom = view->frame().maxY();
        }
        rows.push_back("end@" + std::to_string(int(content.frame().height() - bottom)));
        return rows;
    }
};

// The four title bars stay in both cases; only the blocks under them depend on the data. Two jobs
// give two work blocks with no gap between them, and an empty introduction gives none. The leading
// spaces are part of the titles, so the expected strings must keep them.
TEST_F(KQResumeInfoControllerTest, SectionsStackTenApartAndLeaveNoBlockForWhatTheResumeLacks) {
    struct Case {
        const char* what;
        int works;
        int educations;
        const char* intro;
        std::vector<std::string> rows;
    } cases[] = {
        {"nothing but the head",
         0,
         0,
         "",
         {"KQResumeHeadView@0", "  基本信息@10", "KQResumeInfomation@0", "  工作经验@10", "  教育经历@10",
          "  自我介绍@10", "邀请面试@10", "end@10"}},
        {"every section",
         2,
         1,
         "擅长手绘与3D建模。",
         {"KQResumeHeadView@0", "  基本信息@10", "KQResumeInfomation@0", "  工作经验@10",
          "KQRuseumWorkExperience@0", "KQRuseumWorkExperience@0", "  教育经历@10", "KQRuseumEdu@0",
          "  自我介绍@10", "KQSelfIntroductionView@0", "邀请面试@10", "end@10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = std::make_shared<KQResumeInfoController>();
        page->setModel(withEntries(c.works, c.educations, c.intro));
        open(page);
        ASSERT_NE(page->contentView(), nullptr);
        EXPECT_EQ(layout(*page->contentView()), c.rows);
        // The scroll view stops 72 above the bottom of the page, exactly where the action bar
        // starts in the next test, so the bar covers no content.
        EXPECT_EQ(page->scrollView()->frame().maxY(), page->view()->bounds().height() - 72);
        // Subview 0 is the head, so subview 1 is the first title bar, and its first child is the
        // button that carries the icon.
        auto title =
            std::dynamic_pointer_cast<ui::Button>(page->contentView()->subviews()[1]->subviews().front());
        ASSERT_NE(title, nullptr);
        ASSERT_NE(title->imageForState(ui::ControlStateNormal), nullptr);
        EXPECT_EQ(title->imageForState(ui::ControlStateNormal)->name(), "jianli_cell_block");
        EXPECT_EQ(page->inviteBtn()->frame().x(), 16);
        // The button has a margin of 16 on both sides: 375 - 32 = 343. The figure relies on the
        // test window being 375 wide.
        EXPECT_EQ(page->inviteBtn()->frame().width(), 375 - 32);
    }
}

// Two flags pick the outcome. Personal removes the bar item and hides both the button and the
// action bar; from search, inviting pushes a separate page; with neither set, an invite view opens
// over the current page.
TEST_F(KQResumeInfoControllerTest, TheViewerDecidesWhatInvitingOpens) {
    struct Case {
        const char* mode;
        bool personal;
        bool fromSearch;
        const char* opens;  // nullptr: no invite controls
    } cases[] = {
        {"seeker", true, false, nullptr},
        {"company from its collected resumes or an ad", false, true, "KQInterviewInviteController"},
        {"company from a list", false, false, "KQInviteView"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto page = std::make_shared<KQResumeInfoController>();
        page->setModel(candidate());
        page->setIsPersonal(c.personal);
        page->setIsFromeSearchResume(c.fromSearch);
        open(page);
        EXPECT_EQ(page->title(), "简历详情");
        // The action bar acts on the page's record; a seeker gets none.
        auto bar = page->bottomView();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->model(), page->model());
        EXPECT_EQ(bar->isHidden(), c.personal);
        EXPECT_EQ(bar->frame().minY(), page->view()->bounds().height() - 72);
        auto item = page->navigationItem().rightBarButtonItem();
        if (!c.opens) {
            EXPECT_EQ(item, nullptr);
            EXPECT_TRUE(page->inviteBtn()->isHidden());
            // The hidden button keeps its place: the content still ends 10 below it.
            EXPECT_EQ(layout(*page->contentView()).back(), "end@10");
            // There is no bar item to press in this case, so the checks below do not apply.
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->title, "邀请");
        item->press();
        driver.settle();
        // A pushed page becomes the top controller, while the overlay leaves the stack alone and
        // has to be looked for inside the page's cover button.
        if (c.fromSearch) {
            EXPECT_EQ(driver.navigationController()->topViewController()->className(), c.opens);
        } else {
            ASSERT_NE(page->inviteView(), nullptr);
            EXPECT_EQ(page->inviteView()->superview().get(), page->coverBtn().get());
            EXPECT_TRUE(driver.findByClassName(c.opens, true));
        }
    }
}

// Covers the state read from the record on opening; the next test covers a change while the page
// is already open.
TEST_F(KQResumeInfoControllerTest, ARecordInvitedAlreadyOpensWithTheControlsDisabled) {
    auto record = candidate();
    record->IsInvite = true;
    auto fresh = std::make_shared<KQResumeInfoController>();
    fresh->setModel(record);
    open(fresh);
    EXPECT_FALSE(fresh->inviteBtn()->isEnabled());
    EXPECT_EQ(fresh->inviteBtn()->currentTitle(), "已邀请");
    auto item = fresh->navigationItem().rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title, "已邀请");
    EXPECT_FALSE(item->enabled);
    EXPECT_TRUE(driver.findByText("已邀请"));
}

// The invitation goes through the action bar's own form, not the page's button, so this checks
// that the bar's result reaches the page's two controls without reopening it.
TEST_F(KQResumeInfoControllerTest, AnInvitationFromTheBarDisablesThePagesInviteControlsAtOnce) {
    auto record = candidate();
    record->Status = "2";
    auto page = std::make_shared<KQResumeInfoController>();
    page->setModel(record);
    open(page);
    auto bar = page->bottomView();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(driver.tap(bar->mainButton()));
    driver.settle();
    auto form = bar->inviteView();
    ASSERT_NE(form, nullptr);
    // The fields are filled directly instead of through their pickers. The post needs both its id
    // and its visible name.
    form->postID = kOpenId;
    form->invitePost()->setText(kOpenName);
    form->contactPerson()->setText("王经理");
    form->inviteTime()->setText("2026-12-18 14:30");
    form->contactTel()->setText("13900139000");
    form->inviteAddress()->setText(kOpenAddress);
    form->send();
    // The bar lets go of its form once sending is done. The checks below depend on that, and
    // without the wait they could run before the record is marked.
    ASSERT_TRUE(waitFor([&] { return !bar->inviteView(); }));
    EXPECT_TRUE(record->IsInvite);
    EXPECT_FALSE(page->inviteBtn()->isEnabled());
    auto item = page->navigationItem().rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title, "已邀请");
    EXPECT_FALSE(item->enabled);
}

TEST_F(KQResumeInfoControllerTest, AnAdOpensTheResumeAsTheViewersRoleWants) {
    struct Case {
        const char* role;
        // Kept as a function so that each sign-in happens inside the loop, just before the ad is
        // opened; the role at that moment decides the page's controls.
        std::function<void()> signInAs;
        bool invites;
    } cases[] = {
        {"job seeker", [] { signIn(kSeekerId, "0"); }, false},
        {"company", [] { signInAsCompany(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        c.signInAs();
        auto host = std::make_shared<ui::ViewController>();
        show(host);
        KQADUtil::ADClickWithType("1", kSeekerId, host);
        // The page is pushed some time after the click. Two controllers means the host plus the
        // new page.
        ASSERT_TRUE(waitFor([&] { return driver.navigationController()->viewControllers().size() == 2; }));
        driver.settle();
        auto page = std::dynamic_pointer_cast<KQResumeInfoController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->model(), nullptr);
        // The test sets no model here, so the name shows that the page was given the record
        // belonging to the id in the ad.
        EXPECT_EQ(page->model()->RealName, "林晓雨");
        EXPECT_EQ(page->inviteBtn()->isHidden(), !c.invites);
        EXPECT_EQ(page->navigationItem().rightBarButtonItem() != nullptr, c.invites);
        // Requests still under way must finish before the next case signs in with another account.
        ASSERT_TRUE(allAnswersLanded());
    }
}

// The record is already invited, yet the button stays enabled and offers a new time, unlike on the
// info page. The titles here begin with one space, not two.
TEST_F(KQResumeInfoControllerTest,
       InterviewManagementShowsEachSectionsIconOverAHairlineAndAlwaysOffersANewTime) {
    auto record = withEntries(0, 0, "");
    record->IsInvite = true;
    auto fresh = std::make_shared<KQInterviewManageResumeController>();
    fresh->setModel(record);
    open(fresh);
    EXPECT_EQ(fresh->title(), "简历信息");
    EXPECT_EQ(fresh->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(layout(*fresh->contentView()),
              (std::vector<std::string>{"KQResumeHeadView@0", " 基本信息@10", "KQResumeInfomation@0",
                                        " 工作经验@10", " 教育经历@10", " 自我介绍@10", "修改面试时间@10",
                                        "end@10"}));
    const std::vector<std::string> images = {"jianli_jbxx", "jianli_gzjy", "jianli_jyjl", "jianli_zwjs"};
    std::vector<std::string> shown;
    for (const auto& view : fresh->contentView()->subviews()) {
        // Title bars are the plain views with exactly two children, a button and a line; the head,
        // the information block and the end button are skipped.
        if (view->className() != "View" || view->subviews().size() != 2) continue;
        auto title = std::dynamic_pointer_cast<ui::Button>(view->subviews()[0]);
        auto line = view->subviews()[1];
        ASSERT_NE(title, nullptr);
        auto image = title->imageForState(ui::ControlStateNormal);
        ASSERT_NE(image, nullptr);
        shown.push_back(image->name());
        // The line is the last half point of a bar 35 high: it starts at 34.5 and ends at 35,
        // inset by 16 on both sides.
        EXPECT_EQ(line->frame(), ui::Rect::make(16, 35 - 0.5, view->bounds().width() - 32, 0.5));
    }
    // Comparing whole lists also catches a missing, extra or misplaced bar.
    EXPECT_EQ(shown, images);
    EXPECT_TRUE(fresh->inviteBtn()->isEnabled());
    EXPECT_FALSE(fresh->inviteBtn()->isHidden());
    EXPECT_EQ(fresh->inviteBtn()->currentTitle(), "修改面试时间");
    EXPECT_EQ(fresh->scrollView()->frame().maxY(), fresh->view()->bounds().height() - 72);
    ASSERT_NE(fresh->bottomView(), nullptr);
    EXPECT_EQ(fresh->bottomView()->model(), record);
    EXPECT_FALSE(fresh->bottomView()->isHidden());
}

// The pages showed the number even where its owner keeps it private, to any company and to
// visitors.
TEST_F(KQResumeInfoControllerTest, ANumberItsOwnerKeepsPrivateShowsToNobody) {
    struct Case {
        const char* page;
        std::function<void()> signInAs;
        std::function<std::shared_ptr<ui::ViewController>(std::shared_ptr<KQReceiveResumeModel>)> make;
    } cases[] = {
        {"info, company", [] { signInAsCompany(); },
         [](auto record) {
             auto page = std::make_shared<KQResumeInfoController>();
             page->setModel(record);
             return page;
         }},
        {"info, visitor", [] { signInAsVisitor(); },
         [](auto record) {
             auto page = std::make_shared<KQResumeInfoController>();
             page->setModel(record);
             page->setIsPersonal(true);
             return page;
         }},
        {"interview management, company", [] { signInAsCompany(); },
         [](auto record) {
             auto page = std::make_shared<KQInterviewManageResumeController>();
             page->setModel(record);
             return page;
         }},
    };
    for (const auto& c : cases) {
        // The public run proves that the number does appear when allowed, so the private run
        // cannot pass merely because the label is never filled.
        for (const bool secret : {true, false}) {
            SCOPED_TRACE(std::string(c.page) + (secret ? ", private" : ", public"));
            c.signInAs();
            auto record = candidate();
            record->Phone = "13800138000";
            record->IsSecrecy = secret;
            open(c.make(record));
            // The page is held here as a plain view controller, so the head is found through the
            // driver.
            auto head =
                std::dynamic_pointer_cast<KQResumeHeadView>(driver.findByClassName("KQResumeHeadView", true));
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(head->phone()->text(), secret ? "" : "13800138000");
            // Searches what is on screen and not just the head's label, so a number shown
            // elsewhere on the page fails too.
            EXPECT_EQ(driver.hasText("13800138000"), !secret);
        }
    }
}

TEST_F(KQResumeInfoControllerTest, AVisitorOpensTheResumePagesButNotInterviewManagement) {
    signInAsVisitor();
    struct Case {
        const char* page;
        std::function<std::shared_ptr<ui::ViewController>()> make;
        // The class expected on top after the push: the page itself where visitors are admitted,
        // the login page where they are not.
        const char* top;
    } cases[] = {
        {"details", [] { return std::make_shared<KQResumeDetailsController>(); },
         "KQResumeDetailsController"},
        {"info",
         [] {
             auto page = std::make_shared<KQResumeInfoController>();
             page->setModel(candidate());
             return page;
         },
         "KQResumeInfoController"},
        {"interview management",
         [] {
             auto page = std::make_shared<KQInterviewManageResumeController>();
             page->setModel(candidate());
             return page;
         },
         "KQLoginViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Each case starts from a new base controller, so a page left by the case before cannot be
        // taken for this one's result.
        open(c.make());
        EXPECT_EQ(driver.navigationController()->topViewController()->className(), c.top);
    }
}

}  // namespace
