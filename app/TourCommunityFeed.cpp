// The tour's second community segment, for the signed-in seeker: the demo company's home page
// and the seeker's own; a comment answered on the reply screen; a status composed with a link,
// three demo photos from the picker, two mentions from the chooser and tags, then posted; a
// repost. For the seeker visitor: composing asks for a login.
#include <memory>
#include <string>

#include "Classes/Community/KQChooseRemindController.h"
#include "Classes/Community/KQComposeStatusController.h"
#include "Classes/Community/KQHomePageToolBar.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQPersonalPageHeader.h"
#include "Classes/Community/KQSkipCommentReplyController.h"
#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQZhuanFaController.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "app/Tour.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {
namespace {

// The feed tab, whose navigation the community's screens are pushed on.
constexpr size_t kFeedTourTab = 3;
constexpr const char* kFeedTourSeekerId = "238514";
// The demo photos the compose step ticks in the picker's camera roll.
constexpr const char* kFeedTourPhotos[] = {"ring_01.jpg", "necklace_02.jpg", "ear_03.jpg"};
// The demo company's status the seeker reposts, and the seeker's own status a comment of which
// the reply screen answers.
constexpr const char* kFeedTourRepostedId = "9102";
constexpr const char* kFeedTourAnsweredStatusId = "9101";

std::shared_ptr<KQPersonalHomePageController> homePageOf(const std::string& userId) {
    auto page = std::make_shared<KQPersonalHomePageController>();
    page->setHomeID(userId);
    return page;
}

device::PhotoPickerViewController* shownPhotoPicker(ui::ViewController& screen) {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(screen.presentedViewController());
    return navigation
               ? dynamic_cast<device::PhotoPickerViewController*>(navigation->topViewController().get())
               : nullptr;
}

}  // namespace

void Tour::communityFeedSteps() {
    communityHomePageSteps();
    communityReplyScreenStep();
    communityComposeSteps();
    communityRepostStep();
}

void Tour::communityHomePageSteps() {
    for (const auto& [name, userId] : {std::pair{"community-home-company", kDemoCompanyId},
                                       std::pair{"community-home-own", kFeedTourSeekerId}}) {
        step(name, [&, userId = std::string(userId)] {
            auto page = homePageOf(userId);
            if (!pushOnTab(kFeedTourTab, page)) return false;
            if (!waitFor([&] { return page->pageHeaderView() && page->pageHeaderView()->model(); }))
                return why("the home page did not load");
            waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; });
            driver_.settle(1);
            const bool own = userId == kFeedTourSeekerId;
            return !page->statusFrames().empty() && (page->toolBar() == nullptr) == own &&
                   page->pageHeaderView()->model()->userId == userId;
        });
        if (auto navigation = driver_.navigationController())
            navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
    }
}

void Tour::communityReplyScreenStep() {
    step("community-comment-reply", [&] {
        // As the comment messages open it: the company's comment on the seeker's status.
        KQSkipCommentModel comment;
        comment.reviewId = 9101001;
        comment.fromUserId = kDemoCompanyId;
        comment.fromUserName = "金辉珠宝";
        comment.reviewContent = "恭喜！";
        comment.dynamicId = kFeedTourAnsweredStatusId;
        comment.sourceDynamicId = kFeedTourAnsweredStatusId;
        comment.dynamicType = "4";
        comment.isOtherComment = true;
        auto screen = std::make_shared<KQSkipCommentReplyController>();
        screen->setModel(comment);
        if (!pushOnMeTab(screen)) return false;
        if (!driver_.typeText("谢谢，下周入职")) return why("the reply does not take text");
        driver_.settle(0.5);
        return screen->wordCount.lock()->text() == "7/140";
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

void Tour::communityComposeSteps() {
    std::shared_ptr<KQComposeStatusController> compose;
    step("community-compose", [&] {
        compose = std::make_shared<KQComposeStatusController>();
        if (!pushOnTab(kFeedTourTab, compose)) return false;
        auto text = compose->placeHolderTextView.lock();
        if (!text || !driver_.tap(text) || !driver_.typeText("新款古法金手镯到店，欢迎来看")) return false;
        auto link = compose->url.lock();
        if (!link || !driver_.tap(link) || !driver_.typeText("www.jinhui-jewelry.cn/new")) return false;
        compose->finishInput();
        driver_.settle(0.5);
        return compose->charaCount.lock()->text() == "14/140";
    });
    step("community-compose-photo-picker", [&] {
        if (!compose || !fillPhotoLibrary()) return why("no demo photos in the library");
        if (!driver_.tap(compose->PhotoBtn[0])) return false;
        driver_.settle(1);
        auto* picker = shownPhotoPicker(*compose);
        if (!picker) return why("no photo picker");
        for (const char* photo : kFeedTourPhotos) {
            auto thumbnail = driver_.findByAccessibilityLabel(photo);
            if (!thumbnail || !driver_.tap(thumbnail)) return why(std::string("no thumbnail ") + photo);
        }
        driver_.settle(0.5);
        return picker->selectedAssets().size() == 3;
    });
    step("community-compose-mention-chooser", [&] {
        auto* picker = compose ? shownPhotoPicker(*compose) : nullptr;
        if (!picker) return false;
        picker->done();
        driver_.settle(1);
        if (compose->photosArray().size() != 3) return why("the photos did not come back");
        compose->chooseReminder();
        driver_.settle(1);
        auto chooser = std::dynamic_pointer_cast<KQChooseRemindController>(
            driver_.navigationController()->topViewController());
        if (!chooser || !waitFor([&] { return chooser->dataArrP().size() >= 2; }))
            return why("no friends listed");
        auto table = chooser->tableView.lock();
        for (int row : {0, 1})
            if (!driver_.selectRow(table, 0, row)) return why("a friend's row does not take a tap");
        driver_.settle(0.5);
        return chooser->selectedCount() == 2 && driver_.hasText("确定(2/10)");
    });
    step("community-compose-filled", [&] {
        auto chooser = std::dynamic_pointer_cast<KQChooseRemindController>(
            driver_.navigationController()->topViewController());
        if (!chooser) return false;
        chooser->comfirm();
        driver_.settle(1);
        compose->setTags(6, "珠宝资讯/招聘求职");
        driver_.settle(0.5);
        return topScreenClassName() == "KQComposeStatusController" &&
               compose->iconBtn[1]->currentBackgroundImage() != nullptr && !compose->nameMutableArr().empty();
    });
    step("community-compose-posted", [&] {
        if (!compose || !driver_.tapText("发送")) return false;
        if (!waitFor([&] { return driver_.topmostAlertView() != nullptr; }))
            return why("no answer to the post");
        driver_.settle(0.5);
        return driver_.hasText(KQComposeStatusController::kSentText);
    });
    driver_.pressAlertButton(KQComposeStatusController::kAlertButton);
    driver_.settle(1);
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

void Tour::communityRepostStep() {
    step("community-repost", [&] {
        auto screen = std::make_shared<KQZhuanFaController>();
        auto status = std::make_shared<KQStatusModel>();
        status->ID = kFeedTourRepostedId;
        status->SourceDynamicId = kFeedTourRepostedId;
        status->UserId = kDemoCompanyId;
        status->UserName = "金辉珠宝";
        status->DynamicType = "2";
        status->setDynamicConyent("新款古法黄金手镯上架");
        screen->setModel(status);
        if (!pushOnTab(kFeedTourTab, screen)) return false;
        auto text = screen->textView.lock();
        if (!text || (!text->isFirstResponder() && !driver_.tap(text))) return false;
        if (!driver_.typeText("很漂亮，转给大家看看")) return why("the repost does not take text");
        screen->setTags(2, "珠宝资讯");
        driver_.settle(0.5);
        return screen->charaCount.lock()->text() == "10/140";
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
