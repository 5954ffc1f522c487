// The qualification authentication against the sandbox: states, picks by tag, the one upload
// of the picked slots, and what the backend's verdict on it does.
#include "Classes/Company/KQCompanyAuthenController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "platform/device/ImagePickerController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Company/CompanyTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/ScannerTesting.h"

namespace {

// Each test scripts the three state codes or keeps the sandbox's own record, calls open(), then
// works through pick() and save(). Those helpers use the screen member, so open() has to run
// before them.
class KQCompanyAuthenControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // The base class sets up the backend and the window first. The two photos are stored under the
    // names pick() later looks up as accessibility labels. Their sizes are mirrored, 320 by 200
    // against 200 by 320, so an uploaded picture can be told apart by its dimensions alone.
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQCompanyAuthenController::registerScene();
        signIn(kCompanyId, "1");
        ASSERT_TRUE(kqx::testing::addLibraryPhoto("first.png", ui::Image::withColor(ui::Color::rgb255(200, 0, 0), {320, 200})));
        ASSERT_TRUE(kqx::testing::addLibraryPhoto("second.png", ui::Image::withColor(ui::Color::rgb255(0, 200, 0), {200, 320})));
    }
    // Waits until no transfer is under way before the base fixture is taken down, so that an
    // upload still running does not reach into the next test.
    void TearDown() override {
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        AccountScreensTest::TearDown();
    }

    // Sets the codes for slots 0, 1 and 2 in that order. The strings are captured by value because
    // the handler runs later, when the screen loads, by which time the caller's arguments may be
    // gone.
    void answerStates(const std::string& licence, const std::string& tax, const std::string& code) {
        backend->handle(kMemberController, kCompanyInfoLoad,
                        [licence, tax, code](const sandbox::BackendRequest&) {
                            nlohmann::json record = {{"CompanyName", "深圳金辉珠宝有限公司"},
                                                     {"BusinessLicenseStatus", licence},
                                                     {"TaxRegistrationStatus", tax},
                                                     {"OrganizationCodeStatus", code}};
                            return sandbox::envelope("1", "", nlohmann::json::array({record}));
                        });
    }
    // Puts the screen on top of a plain root controller, so that leaving it can be seen as top()
    // being root again. Returns null when the scene cannot be built. It uses EXPECT because
    // gtest's ASSERT macros need a function returning void.
    std::shared_ptr<KQCompanyAuthenController> open() {
        root = show(std::make_shared<ui::ViewController>());
        auto board = ui::Storyboard::storyboardWithName(KQCompanyAuthenController::kStoryboard);
        screen = std::dynamic_pointer_cast<KQCompanyAuthenController>(
            board ? board->instantiateViewControllerWithIdentifier(KQCompanyAuthenController::kScene) : nullptr);
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        push(screen);
        // The states and button titles are filled from the load's answer, so callers may read them
        // only after it has landed.
        EXPECT_TRUE(allAnswersLanded());
        driver.settle();
        return screen;
    }
    // A slot's button, the sheet's album, then the picture.
    void pick(int slot, const std::string& photo) {
        ASSERT_TRUE(driver.tap(screen->chooseBtn(slot)));
        // The sheet has to finish opening before its album entry can be found, and the picker has
        // to be up before it is cast and tapped. The settles between the taps give them that time.
        driver.settle(0.5);
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("choosePhoto", true)));
        driver.settle(1);
        auto picker = std::dynamic_pointer_cast<device::ImagePickerController>(screen->presentedViewController());
        ASSERT_NE(picker, nullptr);
        EXPECT_FALSE(picker->allowsEditing());
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(photo, true)));
        driver.settle(1);
    }
    void save() {
        ASSERT_TRUE(driver.tapText("保存"));
        driver.settle();
    }
    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<KQCompanyAuthenController> screen;
};

// Code "0" shows 未登记 and leaves the slot open, while "1" and "2" show their state on the button
// and disable it. Other codes, here "3" and "7", leave the state text empty but the button usable.
TEST_F(KQCompanyAuthenControllerTest, EachSlotShowsItsStateAndOnlyAZeroKeepsTheSaveItem) {
    struct Case {
        std::vector<std::string> codes;
        std::vector<std::string> states;   // the state fields
        std::vector<std::string> titles;   // the pick buttons
        std::vector<bool> enabled;
        bool saveItem;
    };
    // The first row shows that a single "0" is enough for the save item. The second has two usable
    // buttons but no "0", and so no save item: an enabled button alone does not bring it.
    const std::vector<Case> cases = {
        {{"0", "1", "2"}, {"未登记", "审核中", "已通过"}, {"选择图片", "审核中", "已通过"}, {true, false, false}, true},
        {{"3", "1", "7"}, {"", "审核中", ""}, {"选择图片", "审核中", "选择图片"}, {true, false, true}, false},
        {{"2", "2", "2"}, {"已通过", "已通过", "已通过"}, {"已通过", "已通过", "已通过"}, {false, false, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes[0] + c.codes[1] + c.codes[2]);
        answerStates(c.codes[0], c.codes[1], c.codes[2]);
        open();
        EXPECT_EQ(screen->title(), "资质认证");
        EXPECT_EQ(screen->name()->text(), "深圳金辉珠宝有限公司");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(screen->status(i)->text(), c.states[i]) << i;
            EXPECT_EQ(screen->chooseBtn(i)->currentTitle(), c.titles[i]) << i;
            EXPECT_EQ(screen->chooseBtn(i)->isEnabled(), c.enabled[i]) << i;
        }
        EXPECT_EQ(screen->navigationItem().rightBarButtonItem() != nullptr, c.saveItem);
        // The table's footer follows the same condition as the save item, so the two appear and
        // vanish together.
        EXPECT_EQ(screen->tableView()->tableFooterView() != nullptr, c.saveItem);
    }
}

TEST_F(KQCompanyAuthenControllerTest, NothingPickedSendsNothing) {
    answerStates("0", "0", "0");
    open();
    save();
    EXPECT_TRUE(waitForHud("请添加要上传的证件"));
    // The count is read only after outstanding answers are in, so an upload sent alongside the
    // message would still be noticed.
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(kCertificateUpload), 0u);
}

TEST_F(KQCompanyAuthenControllerTest, PickedSlotsTravelInOneUploadInAscendingOrderWithTheLaterPickOfASlot) {
    answerStates("0", "0", "0");
    open();
    // Slot 2 is picked before slot 0 to show that the upload order does not follow the picking
    // order. Slot 0 is picked twice, and second.png must replace first.png.
    pick(2, "first.png");
    pick(0, "first.png");
    pick(0, "second.png");
    EXPECT_EQ(screen->chooseBtn(0)->currentTitle(), "已选择");
    EXPECT_EQ(screen->chooseBtn(1)->currentTitle(), "选择图片");
    EXPECT_EQ(screen->chooseBtn(2)->currentTitle(), "已选择");
    save();
    ASSERT_TRUE(waitForRequest(kCertificateUpload));
    const auto request = backend->lastRequest(kCertificateUpload);
    ASSERT_TRUE(request.has_value());
    // Slot 0 travels as "2" and slot 2 as "4". The flag list, the part names and the file names
    // all use these numbers, and the untouched middle slot is left out altogether.
    EXPECT_EQ(request->value("fileFlag"), "2,4");
    ASSERT_EQ(request->files.size(), 2u);
    EXPECT_EQ(request->files[0].name, "2");
    EXPECT_EQ(request->files[0].filename, "2.jpeg");
    EXPECT_EQ(request->files[1].name, "4");
    EXPECT_EQ(request->files[1].filename, "4.jpeg");
    auto licence = ui::Image::withData(request->files[0].content);
    ASSERT_NE(licence, nullptr);
    // A size of 200 by 320 identifies second.png. The replaced first.png would decode as 320 by
    // 200.
    EXPECT_EQ(licence->pixelWidth(), 200);
    EXPECT_EQ(licence->pixelHeight(), 320);
}

TEST_F(KQCompanyAuthenControllerTest, OnlyATakenUploadSaysSoAndLeavesARefusalKeepsThePicks) {
    // The sandbox's own record: the organisation code is open.
    open();
    ASSERT_EQ(screen->status(2)->text(), "未登记");
    refuse(kMemberController, kCertificateUpload, "证件审核中，请勿重复上传");
    pick(2, "first.png");
    // Taken after the screen's first load, so the difference checked below counts only the loads
    // that the save causes. A refusal reloads the states exactly once.
    const size_t loads = requestCount(kCompanyInfoLoad);
    save();
    ASSERT_TRUE(waitForRequest(kCertificateUpload));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(waitForHud("证件审核中，请勿重复上传"));
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(requestCount(kCompanyInfoLoad), loads + 1);
    EXPECT_EQ(screen->chooseBtn(2)->currentTitle(), "已选择");
    // Picked pictures are keyed by the upload number, "4" for slot 2, and not by the slot index.
    EXPECT_EQ(screen->imgDataDic().count("4"), 1u);

    // Nothing is picked again before this save or the next one: the picture kept from the refused
    // upload goes out each time. The expected request counts of 2 and 3 are totals for the whole
    // test.
    failToAnswer(kMemberController, kCertificateUpload);
    save();
    ASSERT_TRUE(waitForRequest(kCertificateUpload, 2));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(waitForHud("获取数据失败，请检查您的网络设置"));
    EXPECT_EQ(top(), screen);

    answerAsDemo();
    save();
    ASSERT_TRUE(waitForRequest(kCertificateUpload, 3));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(waitForAlert("上传成功"));
    // The states were loaded again: the backend holds the slot under review.
    EXPECT_EQ(screen->status(2)->text(), "审核中");
    // The screen stays until this button is pressed. Only then does it pop back to root, so the
    // new state has to be read before the press.
    ASSERT_TRUE(driver.pressAlertButton("好的"));
    driver.settle();
    EXPECT_EQ(top(), root);
}

TEST_F(KQCompanyAuthenControllerTest, ASecondSaveWhileTheUploadRunsSendsNothing) {
    open();
    ASSERT_EQ(screen->status(2)->text(), "未登记");
    pick(2, "first.png");
    // Holding the answer keeps the first upload unfinished for as long as the test needs, which
    // makes the second save fall inside it without depending on timing.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kCertificateUpload; });
    save();
    // The first upload must have reached the backend before the second save, otherwise the test
    // would not show that a running upload blocks another.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    save();
    driver.settle();
    EXPECT_EQ(requestCount(kCertificateUpload), 1u);
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(waitForAlert("上传成功"));
    // Counted again after the release, because a second save that had merely been queued would go
    // out once the first upload ended.
    EXPECT_EQ(requestCount(kCertificateUpload), 1u);
}

TEST_F(KQCompanyAuthenControllerTest, AnUnknownTagOpensTheSheetForTheSlotPickedLast) {
    answerStates("0", "0", "0");
    open();
    ASSERT_TRUE(driver.tap(screen->chooseBtn(1)));
    driver.settle(0.5);
    // The sheet is closed first, so that the cover seen later can only come from the stray
    // button's call.
    screen->photoChooser()->close();
    driver.settle(1);
    EXPECT_EQ(screen->chooseIndex(), 1);
    // Tag 7 belongs to none of the three slots. The index stays at 1 from the earlier tap, and the
    // sheet still opens for that slot.
    ui::Button stray(ui::Rect::make(0, 0, 10, 10));
    stray.setTag(7);
    screen->choosePhoto(stray);
    driver.settle(0.5);
    EXPECT_EQ(screen->chooseIndex(), 1);
    EXPECT_NE(screen->photoChooser()->coverView(), nullptr);
    screen->tap();
    driver.settle(1);
    EXPECT_EQ(screen->photoChooser()->coverView(), nullptr);
}

}  // namespace
