// The company information screen against the sandbox: the certificate states, the certificate
// and logo uploads through the photo sheet and the library's fixture pictures, the introduction
// form's push.
#include "Classes/Company/KQCompanyInfoEditController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Classes/Company/KQCompanyIntroController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "platform/base/Files.h"
#include "platform/device/ImagePickerController.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLayout.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Company/CompanyTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/ScannerTesting.h"

namespace {

// Fixture for the company information screen. SetUp signs a company in and puts a picture in the
// library, open() pushes a fresh screen, and the tests then steer what the sandbox backend answers
// and when. The order of the answers matters here, because the screen loads again on its return
// from the picker, so an upload and a reload can be under way together.
class KQCompanyInfoEditControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQCompanyIntroController::registerScenes();
        signIn(kCompanyId, "1");
        // The picture is deliberately not square: a certificate must arrive as 640 by 480, while
        // the logo must arrive as 150 by 150, so the two uploads can be told apart by size.
        ASSERT_TRUE(kqx::testing::addLibraryPhoto("licence.png", ui::Image::withColor(ui::Color::rgb255(20, 90, 200), {640, 480})));
    }
    void TearDown() override {
        // A test that stopped halfway may leave answers held. They have to go out first, or the
        // wait below would be waiting for a transfer that cannot end.
        backend->releaseHeld();
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        AccountScreensTest::TearDown();
    }

    // Each call shows a new plain root and pushes a new screen over it, so a test can open several
    // times in a loop. The screen is also kept in the member that text() reads. The load has
    // landed on return, so backend answers meant for it must be set before the call.
    std::shared_ptr<KQCompanyInfoEditController> open() {
        show(std::make_shared<ui::ViewController>());
        screen = push(std::make_shared<KQCompanyInfoEditController>());
        // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function
        // returning void.
        EXPECT_TRUE(allAnswersLanded());
        driver.settle();
        return screen;
    }
    // The states the load answers, over the demo record.
    void answerStates(const std::string& licence, const std::string& tax, const std::string& code,
                      const std::string& name = "深圳金辉珠宝有限公司") {
        // Replaces the answer to the load until another handler is set. The lambda captures copies
        // because it runs after this function has returned and its parameters are gone.
        backend->handle(kMemberController, kCompanyInfoLoad,
                        [licence, tax, code, name](const sandbox::BackendRequest&) {
                            nlohmann::json record = {{"CompanyName", name},
                                                     {"Address", "广东-深圳-罗湖区 水贝"},
                                                     {"Path", ""},
                                                     {"BusinessLicenseStatus", licence},
                                                     {"TaxRegistrationStatus", tax},
                                                     {"OrganizationCodeStatus", code}};
                            // The load answers a list, so the single record is wrapped in an
                            // array.
                            return sandbox::envelope("1", "", nlohmann::json::array({record}));
                        });
    }
    std::string text(const char* outlet) { return screen->label(outlet)->text(); }
    // The loads from now on answer another name, so that the reload of the screen's return
    // from the picker shows when it has landed.
    void markReloads() { answerStates("0", "0", "0", kReloaded); }
    // The name is the marker because the states alone would not show a reload: they can be the
    // same before and after it. markReloads() must have run before the action that causes the
    // reload.
    bool reloadLanded() {
        return waitFor([&] { return text("CompanyName") == kReloaded; });
    }
    // Must differ from the default name in answerStates(), otherwise reloadLanded() would be true
    // before any reload.
    static constexpr const char* kReloaded = "重新载入";
    // Scrolls the screen to the end, where the certificate buttons are.
    void scrollDown() {
        // The cast gives null both for a missing view and for one of another type, so the
        // assertion below covers both.
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(driver.findByAccessibilityLabel("scrollView"));
        ASSERT_NE(scroll, nullptr);
        // The furthest offset is the content height less the visible height: 900 and 600 give 300.
        // Content shorter than the view, say 500 in 600, would give -100, which the maximum turns
        // into 0.
        scroll->setContentOffset({0, std::max(0.0, scroll->contentSize().height - scroll->bounds().height())});
        driver.settle();
    }
    // The sheet by the button, its album, then the picture.
    void pickBy(const char* button, const std::string& photo = "licence.png") {
        // The logo button is tapped without scrolling, the certificate buttons after it. The name
        // is made a std::string because comparing two char pointers would compare addresses.
        if (std::string(button) != "updateHead") scrollDown();
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(button, true)));
        // The sheet, and after it the album, need time to come up before their controls can be
        // found and tapped.
        driver.settle(0.5);
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("choosePhoto", true)));
        driver.settle(1);
        // Nothing settles after the last tap, so the caller decides what to wait for, such as a
        // held upload or a reload.
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(photo, true)));
    }

    // Null until open() has run, and replaced by each later open().
    std::shared_ptr<KQCompanyInfoEditController> screen;
};

TEST_F(KQCompanyInfoEditControllerTest, ShowsTheRecordAndEachCertificateStateByItsCode) {
    struct Case {
        std::string code;
        std::string state;
        std::string title;
        bool enabled;
        ui::Color background;
    };
    // Codes 0 and 3 leave the slot open for an upload, so the button keeps its upload title while
    // the label names the state. Codes 1 and 2 close it: the button is grey, disabled and repeats
    // the state.
    const std::vector<Case> cases = {
        {"0", "未登记", "上传文件", true, ui::Color::rgb255(19, 181, 177)},
        {"1", "审核中", "审核中", false, ui::Color::rgb255(225, 225, 225)},
        {"2", "已通过", "已通过", false, ui::Color::rgb255(225, 225, 225)},
        {"3", "未通过", "上传文件", true, ui::Color::rgb255(19, 181, 177)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The three certificates get the same code, so one pass checks that code in each slot.
        answerStates(c.code, c.code, c.code);
        open();
        EXPECT_EQ(text("CompanyName"), "深圳金辉珠宝有限公司");
        // The address is split at its blank: the part before it is the region, the part after it
        // the street.
        EXPECT_EQ(text("Area"), "广东-深圳-罗湖区");
        EXPECT_EQ(text("Address"), "水贝");
        // Slot 2 is the business licence and slot 4 the organization code, the same names the
        // upload tests use.
        for (const char* slot : {"2", "3", "4"}) {
            auto button = screen->uploadButton(slot);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->currentTitle(), c.title);
            EXPECT_EQ(button->isEnabled(), c.enabled);
            EXPECT_EQ(button->backgroundColor(), c.background);
        }
        EXPECT_EQ(text("BusinessLicenseStatus"), c.state);
        EXPECT_EQ(text("TaxRegistrationStatus"), c.state);
        EXPECT_EQ(text("OrganizationCodeStatus"), c.state);
    }
}

// The row held 100 points of an introduction of any length, its label cut at that height.
TEST_F(KQCompanyInfoEditControllerTest, TheWholeIntroductionShowsItsRowGrowingAndTheRowsBelowMovingDown) {
    std::string introduction;
    // Twelve repeats make a text long enough to need more than ten lines, which is asserted below.
    for (int i = 0; i < 12; ++i)
        introduction +=
            "金辉珠宝创立于深圳水贝，拥有设计师、工艺师和销售顾问团队，专注黄金与钻石首饰的设计和制作。";
    backend->handle(kMemberController, kCompanyInfoLoad, [introduction](const sandbox::BackendRequest&) {
        nlohmann::json record = {{"CompanyName", "深圳金辉珠宝有限公司"},
                                 {"CompanyInformation", introduction}};
        return sandbox::envelope("1", "", nlohmann::json::array({record}));
    });
    open();
    auto intro = screen->label("CompanyInformation");
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->text(), introduction);
    const ui::Rect frame = intro->bounds();
    // The same text is laid out twice at the label's width, once within the label's real height
    // and once without that limit. Equal line counts mean that the label cuts nothing off.
    const ui::TextLayout shown(intro->displayText(), frame.width(), intro->font(), 0, intro->lineBreakMode(),
                               ui::TextAlignment::Natural, frame.height());
    const ui::TextLayout whole(intro->displayText(), frame.width(), intro->font());
    // Guards the comparison below: a short text would fit a row that never grew, and the counts
    // would agree without proving anything.
    EXPECT_GT(whole.lines().size(), 10u);
    EXPECT_EQ(shown.lines().size(), whole.lines().size());
    auto row = intro->superview();
    auto certificate = screen->uploadButton("2")->superview();
    ASSERT_TRUE(row && certificate);
    // The first certificate row must begin at or below the bottom edge of the grown row; a row
    // left at its old place would overlap it.
    EXPECT_GE(certificate->frame().y(), row->frame().maxY());
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(driver.findByAccessibilityLabel("scrollView"));
    ASSERT_NE(scroll, nullptr);
    // The scrolled content has to grow as well, or the certificate row could not be reached.
    EXPECT_GE(scroll->contentSize().height, certificate->frame().maxY());
}

TEST_F(KQCompanyInfoEditControllerTest, ACertificateIsSentWholeAndItsSlotShowsUnderReviewBeforeAnyReload) {
    open();
    // Starting points from the demo record: the slot about to be sent is still unregistered, so a
    // change to under review can be seen.
    ASSERT_EQ(text("TaxRegistrationStatus"), "审核中");
    ASSERT_EQ(text("OrganizationCodeStatus"), "未登记");
    // Later loads wait, so that only the upload's answer can change the slot.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kCompanyInfoLoad; });
    pickBy("uploadOrganizationCodeBtn");
    ASSERT_TRUE(waitForRequest(kCertificateUpload));
    ASSERT_TRUE(waitFor([&] { return text("OrganizationCodeStatus") == "审核中"; }));
    EXPECT_FALSE(screen->uploadButton("4")->isEnabled());
    const auto request = backend->lastRequest(kCertificateUpload);
    ASSERT_TRUE(request.has_value());
    // The slot number travels three times: as the flag, as the part's name and as the stem of the
    // file name.
    EXPECT_EQ(request->value("fileFlag"), "4");
    ASSERT_EQ(request->files.size(), 1u);
    EXPECT_EQ(request->files[0].name, "4");
    EXPECT_EQ(request->files[0].filename, "4.jpeg");
    EXPECT_EQ(request->files[0].contentType, "image/jpeg");
    auto sent = ui::Image::withData(request->files[0].content);
    ASSERT_NE(sent, nullptr);
    // The size of the library picture, so the certificate was neither cropped nor scaled on its
    // way.
    EXPECT_EQ(sent->pixelWidth(), 640);
    EXPECT_EQ(sent->pixelHeight(), 480);
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // The next load has it from the backend.
    screen->getData();
    // This time the state comes from a fresh load, which shows that the backend kept the upload
    // and not just the screen.
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(text("OrganizationCodeStatus"), "审核中");
}

TEST_F(KQCompanyInfoEditControllerTest, TheSlotSentIsMarkedWhenAnotherSlotIsTappedMeanwhile) {
    // The tax certificate is under review in the demo record, which disables its button, so the
    // states are reset before the screen opens.
    answerStates("0", "0", "0");
    // This answer reports success without changing what a load returns, so the mark checked below
    // can come only from the screen's handling of the upload.
    backend->handle(kMemberController, kCertificateUpload,
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "上传成功"); });
    open();
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kCertificateUpload; });
    markReloads();
    pickBy("uploadTaxRegistrationBtn");
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // The reload answers state 0 for each slot. Landing after the upload's answer it would wipe
    // the mark, so it has to be finished before the release.
    ASSERT_TRUE(reloadLanded());
    // Another slot's button opens the sheet (and names its slot) before the answer lands.
    scrollDown();
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("uploadBusinessLicenseBtn", true)));
    driver.settle(0.5);
    // The screen's current slot is now 2 while the upload under way belongs to the tax
    // certificate. Marking by the current slot would change the licence instead.
    EXPECT_EQ(screen->authenticationType(), "2");
    backend->releaseHeld();
    ASSERT_TRUE(waitFor([&] { return text("TaxRegistrationStatus") == "审核中"; }));
    EXPECT_EQ(text("BusinessLicenseStatus"), "未登记");
    EXPECT_EQ(screen->model().BusinessLicenseStatus, "0");
    EXPECT_TRUE(screen->uploadButton("2")->isEnabled());
    // The sheet opened by the second tap is still up and is closed before the test ends.
    screen->photoChooser()->close();
    driver.settle(0.5);
}

TEST_F(KQCompanyInfoEditControllerTest, ARefusedCertificateUploadShowsWhyAndChangesNothing) {
    answerStates("0", "0", "0");
    open();
    refuse(kMemberController, kCertificateUpload, "证件类型有误");
    // The answer waits until the reload of the screen's return from the picker has landed.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kCertificateUpload; });
    // The reload carries state 0 too, so the checks at the end hold for a refusal that changes
    // nothing.
    markReloads();
    pickBy("uploadBusinessLicenseBtn");
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    ASSERT_TRUE(reloadLanded());
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(waitForHud("证件类型有误"));
    // Both the model and the label are checked, since either could change without the other.
    EXPECT_EQ(screen->model().BusinessLicenseStatus, "0");
    EXPECT_EQ(text("BusinessLicenseStatus"), "未登记");
}

TEST_F(KQCompanyInfoEditControllerTest, TheLogoTravelsAsA150SquareJpegAndBecomesTheAccountsAndTheRecordsPicture) {
    open();
    pickBy("updateHead");
    auto picker = std::dynamic_pointer_cast<device::ImagePickerController>(screen->presentedViewController());
    ASSERT_TRUE(waitForRequest(kPortraitUpload));
    ASSERT_TRUE(allAnswersLanded());
    const auto request = backend->lastRequest(kPortraitUpload);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->valueOr("type"), "1");
    ASSERT_EQ(request->files.size(), 1u);
    EXPECT_EQ(request->files[0].name, "image");
    // The name is icon, exactly fourteen digits and .jpeg; regex_match has to cover the whole
    // name, so nothing may come before or after.
    EXPECT_TRUE(std::regex_match(request->files[0].filename, std::regex(R"(icon\d{14}\.jpeg)")));
    auto sent = ui::Image::withData(request->files[0].content);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->pixelWidth(), 150);
    EXPECT_EQ(sent->pixelHeight(), 150);
    const auto stored = KQAccountTool::account()->HeadPortraitPath;
    ASSERT_TRUE(stored.has_value());
    // Position 0 means the stored path begins with the scheme, so it is a full address and not a
    // relative path.
    EXPECT_EQ(stored->find("http://"), 0u);
    // The record's picture follows; the next load has it from the backend too.
    EXPECT_EQ(screen->model().Path, *stored);
    screen->getData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(screen->model().Path, *stored);
}

TEST_F(KQCompanyInfoEditControllerTest, ALogoAnswerAfterASignOutWritesNoAccount) {
    open();
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kPortraitUpload; });
    pickBy("updateHead");
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // The account goes while the upload's answer is still held, so the answer finds nobody signed
    // in.
    KQAccountTool::removeAccount();
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // Storing the new picture would write the account file again and so undo the sign-out.
    EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
}

TEST_F(KQCompanyInfoEditControllerTest, ClosingTheSheetOrCancellingThePickerUploadsNothing) {
    // With state 0 the tax button is enabled; the demo record has it under review, and a tap would
    // open nothing.
    answerStates("0", "0", "0");
    open();
    for (const char* button : {"updateHead", "uploadTaxRegistrationBtn"}) {
        SCOPED_TRACE(button);
        if (std::string(button) != "updateHead") scrollDown();
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(button, true)));
        driver.settle(0.5);
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("closeSheet", true)));
        driver.settle(1);
        // The cover must be gone, since the same button is tapped again right after.
        EXPECT_EQ(screen->photoChooser()->coverView(), nullptr);

        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(button, true)));
        driver.settle(0.5);
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("choosePhoto", true)));
        driver.settle(1);
        auto picker = std::dynamic_pointer_cast<device::ImagePickerController>(screen->presentedViewController());
        ASSERT_NE(picker, nullptr);
        // The logo is cropped in the picker; a certificate is taken whole.
        EXPECT_EQ(picker->allowsEditing(), std::string(button) == "updateHead");
        ASSERT_TRUE(driver.tapText(device::PhotoPickerViewController::kCancelTitle));
        driver.settle(1);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
    // Requests still under way are let through first, so that the zero counts below are final.
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(kPortraitUpload), 0u);
    EXPECT_EQ(requestCount(kCertificateUpload), 0u);
}

TEST_F(KQCompanyInfoEditControllerTest, TheEditButtonPushesTheIntroductionAndTheReturnReloads) {
    open();
    // Counted before the push, because the introduction form asks for the same load as this
    // screen.
    const size_t loads = requestCount(kCompanyInfoLoad);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("editBaseInfo", true)));
    driver.settle();
    auto top = driver.navigationController()->topViewController();
    ASSERT_NE(std::dynamic_pointer_cast<KQCompanyIntroController>(top), nullptr);
    ASSERT_TRUE(allAnswersLanded());
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    // Two more loads are due: one by the introduction form when it opens, one by this screen on
    // its return.
    ASSERT_TRUE(waitForRequest(kCompanyInfoLoad, loads + 2));
    ASSERT_TRUE(allAnswersLanded());
}

}  // namespace
