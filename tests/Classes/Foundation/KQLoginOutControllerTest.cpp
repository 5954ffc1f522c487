/*
 * Exercises the settings screen: its rows, the company option, the image cache and signing out.
 * The stored account decides which sections appear and what they show, so the tests save an
 * account first and then open the screen. Rows are picked by section and row number, and outcomes
 * are read from notices, alerts, the controller stack, the stored account and the backend's
 * requests. Where the state during a request matters, the answer is held back and released once
 * that state has been checked.
 */
#include "Classes/Foundation/KQLoginOutController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCancelAccountViewController.h"
#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQEntranceViewController.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Files.h"
#include "platform/net/ImageFetcher.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "tests/Classes/Foundation/SettingsScreensTesting.h"

namespace {

using KQLoginOutControllerTest = SettingsScreensTest;

// Disk-cache files of the given sizes; the large ones are sparse, so they cost no disk.
void fillDiskCache(const std::vector<uintmax_t>& sizes) {
    const std::string folder = net::ImageFetcher::shared().diskFolder();
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto path = std::filesystem::path(folder) / ("cached-" + std::to_string(i));
        // resize_file needs an existing file, so an empty one is created and closed first and then
        // stretched to its size.
        std::ofstream(path, std::ios::binary).close();
        std::filesystem::resize_file(path, sizes[i]);
    }
}

}  // namespace

TEST_F(KQLoginOutControllerTest,
       APersonSkipsTheCompanyOptionSoEachRoleReachesCacheAndCancellationAtItsOwnSection) {
    // Both roles share sections 0 and 1. A company has its option at 2, the cache at 3 and the
    // cancellation at 4. A person has no option section, so the cache moves up to 2 and the
    // cancellation to 3.
    struct Case {
        bool company;
        int section;
        const char* reaches;  // "option", "cache" or "sheet"
    } cases[] = {
        {false, 2, "cache"}, {false, 3, "sheet"}, {true, 2, "option"}, {true, 3, "cache"}, {true, 4, "sheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.company ? "company " : "person ") + std::to_string(c.section));
        // The account has to be stored before the screen opens, since its role decides the number
        // of sections.
        KQAccountTool::saveAccount(account(c.company));
        openSettings();
        EXPECT_EQ(settings->title(), "设置");
        auto table = settings->tableView();
        // About, help and feedback are the personal centres' rows, not the settings'.
        EXPECT_EQ(table->numberOfSections(), c.company ? 5 : 4);
        for (const char* gone : {"关于宽桥轩", "使用帮助", "意见反馈"}) EXPECT_FALSE(driver.hasText(gone)) << gone;
        EXPECT_EQ(table->rectForHeaderInSection(1).height(), 0.1);
        EXPECT_EQ(table->rectForFooterInSection(1).height(), 10);
        EXPECT_EQ(driver.findByAccessibilityLabel("pushSwitch", true) != nullptr, c.company);
        const std::string reaches = c.reaches;
        if (reaches == "option") {
            // The option's row is not picked. Its switch does the work, so it is enough that the
            // cell carries that very switch as its accessory.
            auto cell = table->cellForRowAtIndexPath({c.section, 0});
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->accessoryView(), settings->pushSwitch());
            continue;
        }
        ASSERT_TRUE(pickRow(c.section, 0));
        if (reaches == "cache") {
            // Nothing was cached, and the notice still appears, with zero files and zero bytes. No
            // confirmation is asked before clearing.
            EXPECT_TRUE(waitForHud("已清除0个文件,共0B"));
            EXPECT_EQ(driver.topmostAlertView(), nullptr);
        } else {
            auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(driver.topmostAlertView());
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->title(),
                      "该账户注销后无法再次登陆，但该账户对应的手机号可注册新账户使用，是否继续？");
            EXPECT_EQ(sheet->actionSheetStyle, ui::ActionSheetStyle::BlackTranslucent);
            EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"注销账号", "取消"}));
            ASSERT_TRUE(driver.pressAlertButton("取消"));
            driver.settle();
        }
        driver.settle(1.5);
    }
}

TEST_F(KQLoginOutControllerTest, TheAccountRowsOpenTheirSettingsScenes) {
    const char* scenes[] = {"KQChangePasswdController", "KQBindingPhoneViewController",
                            "KQBindingEmailViewController"};
    KQAccountTool::saveAccount(account(false));
    openSettings();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(scenes[row]);
        ASSERT_TRUE(pickRow(1, row));
        auto top = topScreen();
        // Stops the round if nothing was pushed, since the class and storyboard checks would then
        // be made on the settings screen itself.
        ASSERT_NE(top, settings);
        EXPECT_EQ(top->className(), scenes[row]);
        EXPECT_EQ(top->storyboardName, "Settings");
        ASSERT_TRUE(driver.tapBack());
        driver.settle();
        EXPECT_EQ(topScreen(), settings);
    }
}

TEST_F(KQLoginOutControllerTest, TheCancelSheetOpensTheCancellationOnlyByItsDestructiveButton) {
    KQAccountTool::saveAccount(account(false));
    openSettings();
    ASSERT_TRUE(pickRow(3, 0));
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    EXPECT_EQ(topScreen(), settings);

    // The first sheet was dismissed without leaving the screen, so the same row is picked again
    // and must bring up a new sheet.
    ASSERT_TRUE(pickRow(3, 0));
    ASSERT_TRUE(driver.pressAlertButton("注销账号"));
    driver.settle();
    EXPECT_NE(std::dynamic_pointer_cast<KQCancelAccountViewController>(topScreen()), nullptr);
}

TEST_F(KQLoginOutControllerTest, PhoneEmailAndSwitchShowTheStoredAccount) {
    // The switch is on for exactly "True": the lower-case "true", "False" and a missing value all
    // leave it off. Only email state "1" counts as verified. Without an email the label still
    // shows the unverified mark, with nothing in front of it.
    struct Case {
        std::optional<std::string> email;
        std::optional<std::string> emailState;
        std::optional<std::string> isAccept;
        const char* shownEmail;
        bool switchOn;
    } cases[] = {
        {"a@example.com", "1", "True", "a@example.com(已验证)", true},
        {"a@example.com", "0", "true", "a@example.com(未验证)", false},
        {"a@example.com", std::nullopt, std::nullopt, "a@example.com(未验证)", false},
        {std::nullopt, std::nullopt, "False", "(未验证)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownEmail);
        // A company account is used because a person's settings do not show the switch.
        KQAccount stored = account(true);
        stored.Email = c.email;
        stored.EmailState = c.emailState;
        stored.IsAccept = c.isAccept;
        KQAccountTool::saveAccount(stored);
        openSettings();
        EXPECT_EQ(settings->nowPhone()->text(), "13900139000");
        EXPECT_EQ(settings->nowEmail()->text(), c.shownEmail);
        EXPECT_TRUE(driver.hasText(c.shownEmail));
        EXPECT_EQ(settings->pushSwitch()->isOn(), c.switchOn);
    }
}

TEST_F(KQLoginOutControllerTest, TheCacheNoticeNamesTheFilesAndTheirSizeBeforeTheyGo) {
    // The sizes sit at the edges of the units. 1000 and 23 add up to 1023 and stay in bytes, while
    // 1024 already reads 1.00KB. 1048575 is one byte short of a megabyte, so it stays in kilobytes
    // and rounds up to 1024.00KB.
    struct Case {
        std::vector<uintmax_t> sizes;
        const char* notice;
    } cases[] = {
        {{}, "已清除0个文件,共0B"},
        {{1000, 23}, "已清除2个文件,共1023B"},
        {{1024}, "已清除1个文件,共1.00KB"},
        {{1048575}, "已清除1个文件,共1024.00KB"},
        {{1048576}, "已清除1个文件,共1.00MB"},
        {{1073741824}, "已清除1个文件,共1.00GB"},
    };
    KQAccountTool::saveAccount(account(false));
    openSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        // Each round starts with an empty cache, because the round before cleared it and checked
        // that. The file names can therefore be used again, and the count in the notice covers
        // this round's files alone.
        fillDiskCache(c.sizes);
        ASSERT_TRUE(pickRow(2, 0));
        EXPECT_TRUE(waitForHud(c.notice));
        EXPECT_EQ(net::ImageFetcher::shared().diskFileCount(), 0u);
        driver.settle(1.5);
    }
}

TEST_F(KQLoginOutControllerTest, ClearingCountsTheCachedImagesAndEmptiesBothCaches) {
    // Both addresses serve these same bytes, so the expected total is twice this size. The notice
    // below is written in bytes, which holds only while the two files together stay under 1024
    // bytes.
    const std::string png = *ui::Image::withColor(ui::Color::black(), {4, 4})->pngData();
    for (const char* name : {"a.png", "b.png"}) {
        backend->handleRaw("Img", name, [png](const sandbox::BackendRequest&) {
            return sandbox::RawAnswer{200, png, "image/png"};
        });
    }
    int loaded = 0;
    // The views are kept here so that they are still alive when their images arrive.
    std::vector<std::shared_ptr<ui::ImageView>> views;
    for (const char* name : {"a.png", "b.png"}) {
        views.push_back(std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, 4, 4)));
        ui::ImageLoader::shared().setImageWithURL(
            *views.back(), backend->root(sandbox::Service::Center) + "/api/Img/" + name,
            ui::ImageBox(views.back()->frame().size), nullptr, 0, nullptr,
            [&](auto image, const auto&, auto, const auto&) { loaded += image != nullptr; });
    }
    ASSERT_TRUE(waitFor([&] { return loaded == 2; }));
    // Both caches have to be filled before clearing. Otherwise the zero counts at the end would
    // prove nothing.
    ASSERT_EQ(net::ImageFetcher::shared().diskFileCount(), 2u);
    ASSERT_EQ(ui::ImageLoader::shared().memoryCount(), 2u);

    KQAccountTool::saveAccount(account(false));
    openSettings();
    ASSERT_TRUE(pickRow(2, 0));
    EXPECT_TRUE(waitForHud("已清除2个文件,共" + std::to_string(2 * png.size()) + "B"));
    EXPECT_EQ(net::ImageFetcher::shared().diskFileCount(), 0u);
    EXPECT_EQ(ui::ImageLoader::shared().memoryCount(), 0u);
}

TEST_F(KQLoginOutControllerTest, TheQrRowSendsTheLowerCaseUdidAndOpensTheImageAddress) {
    // Makes sure that an identifier is stored before the request is sent, so that the header can
    // be compared with a known value.
    KQDeviceIdentifier::syncDeviceIdentifier();
    const auto identifier = KQDeviceIdentifier::deviceIdentifier();
    ASSERT_TRUE(identifier);
    KQAccountTool::saveAccount(account(false));
    openSettings();
    // The answer waits behind the gate until the loading text has been seen. It holds one entry
    // with the image address that the web page has to open.
    auto gate = holdAnswer(
        "MemberContacts", "GetQrCodePath",
        sandbox::envelope("1", "",
                          nlohmann::json::array({{{"qrCodePath", "http://qr.example.com/238514.png"}}})));
    ASSERT_TRUE(pickRow(0, 0));
    EXPECT_TRUE(driver.hasText("正在加载二维码"));
    gate->open();
    ASSERT_TRUE(
        waitFor([&] { return std::dynamic_pointer_cast<WebViewController>(topScreen()) != nullptr; }));

    auto request = backend->lastRequest("GetQrCodePath");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->controller, "MemberContacts");
    EXPECT_EQ(request->userId, kSeekerId);
    EXPECT_EQ(rawHeader(*request, "userPwd"), Des::encryp(kPassword));
    // The header name is checked in both spellings: the lower-case one must carry the encrypted
    // identifier and the capitalised one must be absent.
    EXPECT_EQ(rawHeader(*request, "udid"), Des::encryp(*identifier));
    EXPECT_EQ(rawHeader(*request, "Udid"), std::nullopt);
    auto page = std::dynamic_pointer_cast<WebViewController>(topScreen());
    EXPECT_EQ(page->fixedTitle(), "我的二维码");
    EXPECT_EQ(page->url(), "http://qr.example.com/238514.png");
    EXPECT_FALSE(driver.hasText("正在加载二维码"));
}

TEST_F(KQLoginOutControllerTest, TheDemoBackendAnswersWithAQrImageOfTheUserOnItsOwnHost) {
    KQAccountTool::saveAccount(account(false));
    openSettings();
    ASSERT_TRUE(pickRow(0, 0));
    ASSERT_TRUE(
        waitFor([&] { return std::dynamic_pointer_cast<WebViewController>(topScreen()) != nullptr; }));
    auto page = std::dynamic_pointer_cast<WebViewController>(topScreen());
    EXPECT_EQ(page->url(),
              "http://127.0.0.1:" + std::to_string(backend.port()) + "/qrcode/" + kSeekerId + ".png");
}

TEST_F(KQLoginOutControllerTest, ARefusedQrCodeShowsTheMessageAndTheTransportFailureTheNotice) {
    KQAccountTool::saveAccount(account(false));
    openSettings();
    // First the backend answers and refuses, so its own message is shown. Then it fails with
    // status 500 and the general network notice takes its place. Both times the settings screen
    // stays on top and can ask again.
    backend->handle("MemberContacts", "GetQrCodePath",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("0", "二维码生成失败"); });
    ASSERT_TRUE(pickRow(0, 0));
    EXPECT_TRUE(waitForHud("二维码生成失败"));
    driver.settle(1.5);
    backend->handleRaw("MemberContacts", "GetQrCodePath", [](const sandbox::BackendRequest&) {
        return sandbox::RawAnswer{500, "down"};
    });
    ASSERT_TRUE(pickRow(0, 0));
    EXPECT_TRUE(waitForHud("获取数据失败，请检查您的网络设置"));
    EXPECT_EQ(topScreen(), settings);
    EXPECT_FALSE(driver.hasText("正在加载二维码"));
}

TEST_F(KQLoginOutControllerTest, ATakenCompanyOptionIsStoredAndShownAgain) {
    KQAccountTool::saveAccount(account(true));
    openSettings();
    ASSERT_FALSE(settings->pushSwitch()->isOn());
    ASSERT_TRUE(driver.tap(settings->pushSwitch()));
    ASSERT_TRUE(waitForHud("设置成功"));
    auto request = backend->lastRequest("UpdateCompanyOptions");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->userId, kCompanyId);
    // The request and the stored account write the option differently: "1" and "0" go out
    // encrypted in the header, while "True" and "False" are kept in the account.
    EXPECT_EQ(rawHeader(*request, "IsAccept"), Des::encryp("1"));
    EXPECT_EQ(KQAccountTool::account()->IsAccept, "True");

    // Filling the screen again from the stored account shows that the switch is on because the
    // option was saved, not just because it was tapped.
    settings->initUI();
    EXPECT_TRUE(settings->pushSwitch()->isOn());
    // The second change ends with the same notice text, so the first notice needs time to go.
    // Otherwise the next wait could be met by the old one.
    driver.settle(1.5);
    ASSERT_TRUE(driver.tap(settings->pushSwitch()));
    ASSERT_TRUE(waitForHud("设置成功"));
    EXPECT_EQ(rawHeader(*backend->lastRequest("UpdateCompanyOptions"), "IsAccept"), Des::encryp("0"));
    EXPECT_EQ(KQAccountTool::account()->IsAccept, "False");
}

// The switch used to stay where the user put it, showing a state the backend did not take.
TEST_F(KQLoginOutControllerTest, ARefusedOrFailedCompanyOptionPutsTheSwitchBack) {
    struct Case {
        bool refused;
        const char* hud;
    } cases[] = {{true, "企业选项设置失败"}, {false, "获取数据失败，请检查您的网络设置"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        // Each round has its own gate. The handler holds it by shared pointer and takes its own
        // copy of the refused flag, so it does not depend on the loop's variables.
        auto gate = std::make_shared<AnswerGate>();
        const bool refused = c.refused;
        backend->handleRaw("MemberContacts", "UpdateCompanyOptions",
                           [this, gate, refused](const sandbox::BackendRequest&) {
                               gate->wait();
                               if (!refused) return sandbox::RawAnswer{503, "down"};
                               return sandbox::RawAnswer{
                                   200, backend->encodeAnswer(sandbox::envelope("0", "企业选项设置失败"))};
                           });
        KQAccountTool::saveAccount(account(true));
        openSettings();
        auto control = settings->pushSwitch();
        ASSERT_TRUE(driver.tap(control));
        // The switch moves at once, before the backend has answered. The gate keeps the answer
        // back, so this in-between state can be checked.
        EXPECT_TRUE(control->isOn());
        // One change at a time: a second tap while the first is on its way changes nothing.
        driver.tap(control);
        EXPECT_TRUE(control->isOn());
        gate->open();
        ASSERT_TRUE(waitForHud(c.hud));
        // Either failure returns the switch to off, matching the stored "False", and makes it
        // usable again for another try.
        EXPECT_FALSE(control->isOn());
        EXPECT_EQ(requestCount("UpdateCompanyOptions"), 1u);
        EXPECT_EQ(KQAccountTool::account()->IsAccept, "False");
        EXPECT_TRUE(control->isUserInteractionEnabled());
        driver.settle(1.5);
        // The request count is expected to be 1 in each round, so the first round's request must
        // not be carried into the second.
        backend->clearRequests();
    }
}

// The option is the account's, not the page's: taken after the page was left, it is kept.
TEST_F(KQLoginOutControllerTest, ACompanyOptionTakenAfterThePageWasLeftIsStillStored) {
    KQAccountTool::saveAccount(account(true));
    openSettings();
    backend->holdAnswers([](const sandbox::BackendRequest& r) { return r.action == "UpdateCompanyOptions"; });
    ASSERT_TRUE(driver.tap(settings->pushSwitch()));
    // The request must have reached the backend before the page is left, so that the answer really
    // arrives after the page has gone.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    // The weak pointer shows whether the page is destroyed once the stack and the fixture have let
    // go of it. If the pending request kept the page alive, the test would stop here, before the
    // answer is released.
    std::weak_ptr<KQLoginOutController> gone = settings;
    settings.reset();
    ASSERT_TRUE(gone.expired());
    backend->releaseHeld();
    EXPECT_TRUE(waitForHud("设置成功"));
    EXPECT_EQ(KQAccountTool::account()->IsAccept, "True");
}

TEST_F(KQLoginOutControllerTest, AConfirmedSignOutLeavesNoAccountTheKitLoggedOutAndTheEntranceAsRoot) {
    KQAccountTool::saveAccount(account(false));
    openSettings();
    ASSERT_TRUE(tap("loginOut"));
    driver.settle();
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "是否要退出登录？");
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"取消", "退出"}));
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    EXPECT_NE(KQAccountTool::account(), nullptr);
    // Cancelling must change nothing: the account is still stored, the messaging kit has not been
    // logged out and the settings stay on top. The same button is then used again to confirm.
    EXPECT_EQ(VXIM::sharedVXIM().logoutCount(), 0);
    EXPECT_EQ(topScreen(), settings);

    ASSERT_TRUE(tap("loginOut"));
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("退出"));
    driver.settle();
    EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
    EXPECT_EQ(VXIM::sharedVXIM().logoutCount(), 1);
    auto navigation = std::dynamic_pointer_cast<KQCustormNavigationController>(window->rootViewController());
    ASSERT_NE(navigation, nullptr);
    // The entrance has to be the only controller on the new stack, so there is no way back to the
    // signed-in screens.
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<KQEntranceViewController>(navigation->viewControllers().front()),
              nullptr);
    // Signing out is done on the device alone; the whole test sends the backend no request.
    EXPECT_TRUE(backend->requests().empty());
}

// Calls the static method directly, without a screen. The suite has its own name because
// GoogleTest does not allow TEST and TEST_F under one suite name. 1536 bytes are 1.5 times 1024
// and give 1.50KB. 1073741823 is one byte short of a gigabyte, so it stays in megabytes and rounds
// to 1024.00MB. 5368709120 is five times 1073741824 and does not fit in 32 bits, so the size
// parameter must be wider.
TEST(KQLoginOutControllerNotice, SizesAreWrittenInTheLargestUnitBelowTheirSize) {
    EXPECT_EQ(KQLoginOutController::clearedNotice(0, 0), "已清除0个文件,共0B");
    EXPECT_EQ(KQLoginOutController::clearedNotice(3, 1023), "已清除3个文件,共1023B");
    EXPECT_EQ(KQLoginOutController::clearedNotice(3, 1536), "已清除3个文件,共1.50KB");
    EXPECT_EQ(KQLoginOutController::clearedNotice(3, 1073741823), "已清除3个文件,共1024.00MB");
    EXPECT_EQ(KQLoginOutController::clearedNotice(12, 5368709120), "已清除12个文件,共5.00GB");
}
