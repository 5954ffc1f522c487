#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Talent/KQChooseInvitePositonController.h"
#include "Classes/Talent/KQInviteOverlay.h"
#include "Classes/Talent/TalentScenes.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {

// The open invitation form lifted for the window's keyboard: up by at most the overlay's lift,
// its bottom clear of the keyboard and its top still on the page, not under the navigation bar.
inline void expectFormLiftedClearOfKeyboard(const ui::View& cover, const ui::View& form,
                                            const ui::Window& window) {
    const double lift = -form.transform().ty;
    EXPECT_GT(lift, 0);
    EXPECT_LE(lift, KQInviteOverlay::kKeyboardLift);
    auto host = cover.superview();
    ASSERT_TRUE(host);
    const ui::Size size = form.bounds().size;
    const ui::Rect rest =
        cover.convertRectToView(ui::Rect::make(form.center().x - size.width / 2,
                                               form.center().y - size.height / 2, size.width, size.height),
                                nullptr);
    EXPECT_GE(rest.y() - lift, host->convertRectToView(host->bounds(), nullptr).y());
    EXPECT_LE(rest.maxY() - lift, window.keyboardFrame().y());
}

// The demo company inviting the demo seeker. The backend answers the positions that may be
// offered with three of the company's positions: one open with its own numbers and address, one
// the seeker was invited for already, one open without numbers or address.
class TalentInviteTest : public AccountScreensTest {
  protected:
    static constexpr const char* kCompanyName = "深圳金辉珠宝有限公司";
    static constexpr const char* kOpenId = "810001";
    static constexpr const char* kOpenName = "微镶工";
    static constexpr const char* kOpenPhone = "13900139000、075582345678";
    static constexpr const char* kOpenAddress = "深圳市罗湖区水贝二路金辉大厦5楼";
    static constexpr const char* kInvitedId = "810002";
    static constexpr const char* kInvitedName = "珠宝鉴定师";
    static constexpr const char* kBareId = "810015";
    static constexpr const char* kBareName = "设计助理";

    void SetUp() override {
        AccountScreensTest::SetUp();
        registerTalentScenes();
        signInAsCompany();
        backend->handle("MemberContacts", "GetInviteJobOffers", [](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", invitePositions());
        });
        for (const char* action : {"CompanyIntervie", "UpdateInterviewTime", "AddHRLetter"})
            backend->handle("MemberContacts", action, [](const sandbox::BackendRequest&) {
                return sandbox::envelope("1", "操作成功");
            });
    }
    void TearDown() override {
        backend->releaseHeld();
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        AccountScreensTest::TearDown();
    }

    static void signInAsCompany() {
        KQAccount account;
        account.UserId = kCompanyId;
        account.UserType = "1";
        account.passwd = Des::encryp(kPassword);
        account.CompanyName = kCompanyName;
        KQAccountTool::saveAccount(account);
    }

    static nlohmann::json invitePositions() {
        return nlohmann::json::array({
            {{"ID", kOpenId},
             {"IsInvite", "False"},
             {"PostName", kOpenName},
             {"PostPhone", kOpenPhone},
             {"Address", kOpenAddress},
             {"JobType", "全职"}},
            {{"ID", kInvitedId},
             {"IsInvite", "True"},
             {"PostName", kInvitedName},
             {"PostPhone", "13900139000"},
             {"Address", "深圳市罗湖区水贝二路金辉大厦6楼"}},
            {{"ID", kBareId},
             {"IsInvite", "False"},
             {"PostName", kBareName},
             {"PostPhone", ""},
             {"Address", ""}},
        });
    }

    // The demo seeker's resume as a company list hands it over; positionId empty: received
    // without a position.
    static std::shared_ptr<KQReceiveResumeModel> candidate(const std::string& positionId = "",
                                                           const std::string& postName = "") {
        auto record = std::make_shared<KQReceiveResumeModel>();
        record->ID = "920001";
        record->UserId = kSeekerId;
        record->RealName = "林晓雨";
        record->setGender("0");
        record->Birthday = "1994-05-16";
        record->WorkYears = "8-9年";
        record->EducationalBackground = "本科";
        record->PositionId = positionId;
        record->PostName = postName;
        record->SelfIntroduction = "擅长手绘与3D建模，熟悉黄金、K金与翡翠镶嵌工艺。";
        return record;
    }
    // The same with an interview arranged for the position.
    static std::shared_ptr<KQReceiveResumeModel> interviewed(const std::string& contact,
                                                             const std::string& phone,
                                                             const std::string& address) {
        auto record = candidate(kOpenId, kOpenName);
        KQInterviewInfoModel interview;
        interview.InterViewContact = contact;
        interview.InterViewContactPhone = phone;
        interview.InterViewAddress = address;
        interview.InterViewTime = "2026-12-18 14:30";
        record->intervieInfo = std::vector<KQInterviewInfoModel>{interview};
        record->InterviewTime = "2026-12-18 14:30";
        record->Status = "4";
        return record;
    }

    // The names of the request's headers that are not the transport's own, in the order sent.
    static std::vector<std::string> headerNames(const sandbox::BackendRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.rawHeaders)
            if (request.values.count(name)) names.push_back(name);
        return names;
    }
    // Waits until the lookup or the list of positions was answered and its HUD is gone.
    bool positionsAnswered(size_t count = 1) {
        return waitForRequest("GetInviteJobOffers", count) && allAnswersLanded() &&
               waitFor([&] { return !driver.findByText("加载数据中", false); });
    }
    // The position chooser that a tap on the named button pushed, its positions come; null when
    // none came.
    std::shared_ptr<KQChooseInvitePositonController> openChooser(const std::string& button) {
        if (!tap(button)) return nullptr;
        driver.settle();
        auto chooser = std::dynamic_pointer_cast<KQChooseInvitePositonController>(
            driver.navigationController()->topViewController());
        if (!chooser || !positionsAnswered()) return nullptr;
        return chooser;
    }
};

}  // namespace kqx::testing
