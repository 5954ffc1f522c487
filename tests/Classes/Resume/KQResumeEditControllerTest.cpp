/*
 * Drives the resume overview against a sandbox backend: loading and reloading, rebuilding the
 * entry blocks, opening the editors and the preview, and changing the portrait. The screen sits on
 * a navigation stack above a blank root, and because it reloads whenever it appears, most steps
 * wait for those answers before reading anything. A portrait travels from the photo sheet through
 * the picker to an upload, whose success updates the stored account, the screen's record and the
 * picture shown. Upload tests hold the upload's answer until the reload caused by the closing
 * picker has landed.
 */
#include "Classes/Resume/KQResumeEditController.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQEduTableViewController.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "Classes/Resume/KQPersonalInfoController.h"
#include "Classes/Resume/KQRuseumEdu.h"
#include "Classes/Resume/KQRuseumWorkExperience.h"
#include "Classes/Resume/KQWorkExperienceController.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/TalentScenes.h"
#include "platform/device/Camera.h"
#include "platform/device/ImagePickerController.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Resume/ResumeTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/ScannerTesting.h"
#include "tests/support/SettingsOverride.h"

namespace {

constexpr const char* kUpload = "UpdateHeadPortraitV2";

class KQResumeEditControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // The scenes of the editors and of the preview are registered up front, because the tests push
    // those screens from the overview.
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQPersonalInfoController::registerScenes();
        KQMyIntensionController::registerScenes();
        KQWorkExperienceController::registerScenes();
        KQEduTableViewController::registerScenes();
        registerTalentScenes();
        signInAsSeeker();
    }
    void TearDown() override {
        // No transfer may outlive its test: its answer would otherwise arrive while the next one
        // is running.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        AccountScreensTest::TearDown();
    }
    // Replaces root and screen on every call, so a loop gets a fresh overview per case, and
    // pointers taken from the earlier screen no longer describe the current one. The checks are
    // EXPECTs because gtest's fatal ASSERTs cannot be used in a function that returns a value.
    std::shared_ptr<KQResumeEditController> open() {
        root = show(std::make_shared<ui::ViewController>());
        screen = push(std::make_shared<KQResumeEditController>());
        EXPECT_TRUE(allAnswersLanded());
        // The portrait too: its picture arriving later would change what a test reads.
        EXPECT_TRUE(waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
        driver.settle();
        return screen;
    }
    std::string text(const std::string& outlet) { return screen->outlet(outlet)->text(); }
    // Answers the resume with n work experiences and m education entries.
    void answerResume(int works, int educations) {
        // Both counts are captured by value, since the handler runs long after this call. It stays
        // in force for later reloads until another answer is scripted.
        backend->handle("HomeContacts", kResumeLoad, [works, educations](const sandbox::BackendRequest&) {
            nlohmann::json resume = {{"RealName", "周"}, {"Gender", "1"}, {"Salary", "50000元/年"}};
            resume["workExperienceInfo"] = nlohmann::json::array();
            for (int i = 0; i < works; ++i)
                resume["workExperienceInfo"].push_back({{"ID", std::to_string(10 + i)},
                                                        {"ExperienceCompany", "公司" + std::to_string(i)},
                                                        {"Position", "设计"},
                                                        {"StartTime", "2014-03"},
                                                        {"EndTime", "2016-07"},
                                                        {"ExperienceContent", "内容"}});
            // The list is created even when the count is 0, so "none" is sent as an empty array
            // and not as a missing key.
            resume["educationInfo"] = nlohmann::json::array();
            for (int i = 0; i < educations; ++i)
                resume["educationInfo"].push_back(
                    {{"ID", std::to_string(20 + i)}, {"EducationalInstitutions", "学校"}});
            // The service's answer is a list, so the single resume is wrapped in an array.
            return sandbox::envelope("1", "", nlohmann::json::array({resume}));
        });
    }
    // Picks the blocks of one type out of a container and skips its other subviews, such as a
    // section's title row. They come back in subview order, which the stacking checks compare from
    // top to bottom.
    template <class Block>
    std::vector<std::shared_ptr<Block>> blocksIn(const std::shared_ptr<ui::View>& container) {
        std::vector<std::shared_ptr<Block>> found;
        for (const auto& view : container->subviews())
            if (auto block = std::dynamic_pointer_cast<Block>(view)) found.push_back(block);
        return found;
    }
    // Shows the screen again (the way back from an editor), which reloads.
    void reappear() {
        // Covering the screen with a blank one and popping it makes the overview appear again
        // while keeping the same object, so containers fetched earlier stay usable.
        push(std::make_shared<ui::ViewController>());
        driver.navigationController()->popViewControllerAnimated(false);
        ASSERT_TRUE(allAnswersLanded());
        driver.settle();
    }
    std::shared_ptr<ui::ViewController> presented() { return screen->presentedViewController(); }
    void openSheet() {
        ASSERT_TRUE(driver.tap(screen->headImageView()));
        driver.settle(0.5);
    }
    // Opens the screen, the sheet and, by the sheet's button, the picker.
    std::shared_ptr<device::ImagePickerController> openPicker(const char* button) {
        // Opens a new overview itself. A caller that has to compare state from before the picker
        // must go through the sheet by hand instead.
        open();
        openSheet();
        EXPECT_TRUE(driver.tap(driver.findByAccessibilityLabel(button, true)));
        driver.settle(1);
        // The result is null when something other than a picker is presented, or nothing at all,
        // so callers check it before use.
        return std::dynamic_pointer_cast<device::ImagePickerController>(presented());
    }
    // Picks the library's picture and waits for the upload's answer.
    // Picks and waits for the upload's message. The overview reloads as the picker goes, and
    // that load's end hides the HUD: the upload's answer waits at the server until the reload
    // has landed, the order the app sends them in.
    void uploadShowing(const std::function<void()>& pick, const std::string& hud) {
        // Just the upload is held; the overview's reload passes through and can finish first.
        backend->holdAnswers(
            [](const sandbox::BackendRequest& request) { return request.action == kUpload; });
        pick();
        ASSERT_TRUE(waitForRequest(kUpload));
        // The picker goes and the screen, shown again, reloads: that answer lands before the
        // upload's is let go, so it cannot bring the uploaded copy in after the picked picture.
        driver.settle(1);
        // Exactly one transfer left means that the reload has finished and the held upload is the
        // one remaining.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 1; }));
        driver.settle();
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_TRUE(hudShows(hud));
    }
    void pickAndUpload(const std::string& photo, const std::string& hud) {
        // Library pictures are found by their file name, which serves as their accessibility
        // label.
        uploadShowing([&] { ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(photo, true))); }, hud);
    }

    // The blank screen at the bottom of the stack, on which open() pushes the overview.
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<KQResumeEditController> screen;
};

// The count grows from two requests after opening to three after one return to the screen, so
// edits made in a pushed editor show up on the way back.
TEST_F(KQResumeEditControllerTest, LoadsTheOwnResumeAtLoadAndAtEachAppearance) {
    open();
    // The first appearance loads a second time.
    EXPECT_EQ(requestCount(kResumeLoad), 2u);
    const auto request = backend->lastRequest(kResumeLoad);
    // The seeker's id goes out twice: as the resume asked for and as the user who is asking.
    EXPECT_EQ(request->valueOr("ClientUserId"), kSeekerId);
    EXPECT_EQ(request->userId, kSeekerId);
    EXPECT_TRUE(request->has("userPwd"));
    EXPECT_EQ(text("realNameLab"), "林晓雨");
    EXPECT_EQ(text("sexLab"), "女");
    EXPECT_EQ(text("birthdayLab"), "1994-05-16");
    EXPECT_EQ(text("nowAddressLab"), "广东省-深圳市-罗湖区");
    EXPECT_EQ(text("IntentionPostLab"), "珠宝设计师");
    EXPECT_EQ(text("IntentionSalaryLab"), "8000元/月");
    EXPECT_EQ(text("selfEvaluation"), "希望在原创设计团队里做婚嫁与轻奢系列。");
    reappear();
    EXPECT_EQ(requestCount(kResumeLoad), 3u);
}

// The overview's portrait was a flat pale disc for a seeker without one, while the personal
// centre of the same account showed the default portrait: both show it.
TEST_F(KQResumeEditControllerTest, AResumeWithoutAPortraitShowsTheDefaultPortrait) {
    // The scripted resume has a name, a gender and a salary but no portrait path.
    answerResume(0, 0);
    open();
    ASSERT_TRUE(waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
    EXPECT_EQ(screen->headImageView()->image(), KQLoadeRemoteImage::defaultPortrait());
}

TEST_F(KQResumeEditControllerTest, LabelsFollowTheirRules) {
    struct Case {
        nlohmann::json resume;
        const char* sex;
        const char* salary;
    };
    // "0" alone gives 女; "1", an empty text and a missing key all give 男. The salary is shown
    // exactly as sent, and a missing one leaves the label empty.
    const std::vector<Case> cases = {
        {{{"Gender", "0"}, {"Salary", "50000元/年"}}, "女", "50000元/年"},
        {{{"Gender", "1"}}, "男", ""},
        {{{"Gender", ""}}, "男", ""},
        {nlohmann::json::object(), "男", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resume.dump());
        // Each handler owns a copy of its case's resume, and the handler of the next case replaces
        // it.
        backend->handle("HomeContacts", kResumeLoad, [resume = c.resume](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json::array({resume}));
        });
        open();
        EXPECT_EQ(text("sexLab"), c.sex);
        EXPECT_EQ(text("IntentionSalaryLab"), c.salary);
    }
}

TEST_F(KQResumeEditControllerTest, BlocksAreRebuiltExactlyAndStackBelowTheSectionTitle) {
    answerResume(3, 2);
    open();
    auto work = screen->workExperienceView();
    auto education = screen->educationExperienceView();
    ASSERT_EQ(blocksIn<KQRuseumWorkExperience>(work).size(), 3u);
    ASSERT_EQ(blocksIn<KQRuseumEdu>(education).size(), 2u);
    // viewArr holds the blocks of both sections together: 3 work + 2 education = 5.
    EXPECT_EQ(screen->viewArr().size(), 5u);
    auto works = blocksIn<KQRuseumWorkExperience>(work);
    // The first block starts right below the title row and the others follow without a gap, so the
    // section ends at the bottom of its last block.
    EXPECT_DOUBLE_EQ(works[0]->frame().y(), KQResumeEditController::kSectionTitleHeight);
    EXPECT_DOUBLE_EQ(works[1]->frame().y(), works[0]->frame().maxY());
    EXPECT_DOUBLE_EQ(works[2]->frame().y(), works[1]->frame().maxY());
    EXPECT_DOUBLE_EQ(work->frame().height(), works[2]->frame().maxY());
    EXPECT_EQ(works[0]->time()->text(), "2014.03-2016.07");
    // The blocks hold the screen's own entries: the months are rewritten in the record.
    EXPECT_EQ(screen->model()->workExperienceInfo->front().StartTime, "2014.03");
    // The sections stack in the scroll view, 10 apart, and give it its content height.
    EXPECT_DOUBLE_EQ(education->frame().y(), work->frame().maxY() + 10);
    // The content ends 10 below the education section, the same distance that separates the
    // sections.
    EXPECT_DOUBLE_EQ(screen->scrollView()->contentSize().height, education->frame().maxY() + 10);

    // One entry deleted elsewhere: one block less, nothing left behind.
    answerResume(2, 2);
    // The same screen object reloads here, so the work and education containers fetched above are
    // still the ones on show.
    reappear();
    works = blocksIn<KQRuseumWorkExperience>(work);
    ASSERT_EQ(works.size(), 2u);
    // 2 + 2 = 4. Blocks of the earlier answer that had been left in the list would raise this
    // number.
    EXPECT_EQ(screen->viewArr().size(), 4u);
    EXPECT_DOUBLE_EQ(work->frame().height(), works[1]->frame().maxY());
    EXPECT_DOUBLE_EQ(education->frame().y(), work->frame().maxY() + 10);

    // None: only the section's title row.
    answerResume(0, 1);
    reappear();
    EXPECT_TRUE(blocksIn<KQRuseumWorkExperience>(work).empty());
    // An empty section shrinks to its title row instead of disappearing, which keeps its edit
    // button's place on the page.
    EXPECT_DOUBLE_EQ(work->frame().height(), KQResumeEditController::kSectionTitleHeight);
    EXPECT_EQ(blocksIn<KQRuseumEdu>(education).size(), 1u);
}

TEST_F(KQResumeEditControllerTest, ARefusedOrFailedLoadKeepsWhatIsShown) {
    open();
    const std::string shown = text("realNameLab");
    // The block count is taken along with the name because a failed load must not clear the
    // sections either.
    const size_t blocks = screen->viewArr().size();
    ASSERT_FALSE(shown.empty());
    refuse("HomeContacts", kResumeLoad, "简历不存在");
    reappear();
    // A refusal shows the server's own message, whereas a request without an answer shows the
    // general network text.
    EXPECT_TRUE(hudShows("简历不存在"));
    EXPECT_EQ(text("realNameLab"), shown);
    failToAnswer("HomeContacts", kResumeLoad);
    reappear();
    EXPECT_TRUE(hudShows(KQProgressHUD::kNotNetWorkText));
    EXPECT_EQ(text("realNameLab"), shown);
    EXPECT_EQ(screen->viewArr().size(), blocks);
}

TEST_F(KQResumeEditControllerTest, EachEditorAndThePreviewArePushed) {
    struct Case {
        const char* button;
        const char* screen;
    };
    // Pairs the accessibility label of each edit button with the class name of the screen it must
    // push.
    const Case cases[] = {
        {"editBaseInfo", "KQPersonalInfoController"},
        {"editJobIntension", "KQMyIntensionController"},
        {"editWorkExperience", "KQWorkExperienceController"},
        {"editEducationExperience", "KQEduTableViewController"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto button = driver.findByAccessibilityLabel(c.button);
        ASSERT_NE(button, nullptr);
        auto scroll = screen->scrollView();
        // A button further down may lie outside the visible part, where a tap would miss it. Its
        // bounds are converted to the scroll view's coordinates, the ones scrollRectToVisible
        // works in.
        scroll->scrollRectToVisible(button->convertRectToView(button->bounds(), scroll.get()), false);
        driver.settle();
        ASSERT_TRUE(driver.tap(button));
        driver.settle(1);
        EXPECT_EQ(driver.navigationController()->topViewController()->className(), c.screen);
        // The editor's own requests land before it is popped, and the overview's reload lands
        // before the next button is looked up.
        ASSERT_TRUE(allAnswersLanded());
        driver.navigationController()->popToViewController(screen, false);
        ASSERT_TRUE(allAnswersLanded());
        driver.settle();
    }
    ASSERT_TRUE(driver.tapText("预览"));
    driver.settle(1);
    auto details = std::dynamic_pointer_cast<KQResumeDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    // The preview is the ordinary resume details screen, opened with the seeker's own id and given
    // its own title.
    EXPECT_EQ(details->toUserId(), kSeekerId);
    EXPECT_EQ(details->title(), "简历预览");
}

TEST_F(KQResumeEditControllerTest, ThePhotoSheetSlidesUpOverTheWindowAndTheCoverClosesIt) {
    open();
    openSheet();
    auto chooser = screen->photoChooser();
    ASSERT_NE(chooser, nullptr);
    // These local pointers keep the first cover and sheet alive, so both can still be read after
    // the chooser has closed them.
    auto cover = chooser->coverView();
    auto sheet = chooser->showView();
    ASSERT_NE(cover, nullptr);
    EXPECT_NE(cover->window(), nullptr);
    EXPECT_EQ(cover->frame(), cover->window()->bounds());
    EXPECT_DOUBLE_EQ(sheet->frame().height(), KQPhotoChooser::kSheetHeight);
    // Open, the sheet rests on the bottom edge, its top one sheet height above it. Closed, its top
    // is at the cover's full height, which puts it just out of view.
    EXPECT_DOUBLE_EQ(sheet->frame().y(), cover->bounds().height() - KQPhotoChooser::kSheetHeight);
    // A tap on the cover above the sheet closes it.
    ASSERT_TRUE(driver.tapAt({cover->bounds().width() / 2, 50}));
    driver.settle(0.5);
    EXPECT_DOUBLE_EQ(cover->alpha(), 0);
    EXPECT_DOUBLE_EQ(sheet->frame().y(), cover->bounds().height());
    EXPECT_EQ(cover->superview(), nullptr);
    // The screen takes taps again, and the sheet opens anew.
    openSheet();
    ASSERT_NE(chooser->coverView(), nullptr);
    // Each opening builds a new cover; the old one has faded to alpha 0 and left its superview.
    EXPECT_NE(chooser->coverView(), cover);
    // The sheet's own close button is the second way out and has to release the cover as the tap
    // on it did.
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("closeSheet", true)));
    driver.settle(0.5);
    EXPECT_EQ(chooser->coverView(), nullptr);
}

TEST_F(KQResumeEditControllerTest, APickedPhotoIsUploadedAsA150SquareJpegAndStored) {
    // A 600 by 400 picture is wide on purpose: its square crop is 400 on a side, so the crop and
    // the 150-pixel upload can be told apart below.
    ASSERT_TRUE(kqx::testing::addLibraryPhoto(
        "wide.png", ui::Image::withColor(ui::Color::rgb255(200, 30, 30), {600, 400})));
    // Taken before the upload, so that the stored address can be shown to have changed.
    const auto before = KQAccountTool::account()->HeadPortraitPath;
    auto picker = openPicker("choosePhoto");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType(), device::ImagePickerSourceType::PhotoLibrary);
    EXPECT_TRUE(picker->allowsEditing());
    EXPECT_EQ(picker->mediaTypes(), (std::vector<std::string>{"public.image"}));
    pickAndUpload("wide.png", "上传成功");
    driver.settle(1);
    EXPECT_EQ(presented(), nullptr);

    const auto request = backend->lastRequest(kUpload);
    EXPECT_EQ(request->valueOr("type"), "0");
    EXPECT_TRUE(request->has("userPwd"));
    ASSERT_EQ(request->files.size(), 1u);
    const auto& part = request->files.front();
    EXPECT_EQ(part.name, "image");
    // The name is "icon", exactly 14 digits and ".jpeg". The digits vary from run to run, so the
    // pattern is checked and not a value.
    EXPECT_TRUE(std::regex_match(part.filename, std::regex(R"(icon\d{14}\.jpeg)"))) << part.filename;
    EXPECT_EQ(part.contentType, "image/jpeg");
    // The bytes sent are decoded again, which checks the size of the picture itself rather than
    // what the request says about it.
    auto sent = ui::Image::withData(part.content);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->pixelWidth(), 150);
    EXPECT_EQ(sent->pixelHeight(), 150);

    const auto stored = KQAccountTool::account()->HeadPortraitPath;
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(stored, before);
    EXPECT_EQ(stored->find("http://"), 0u);
    // The account and the screen's record must agree, since both are changed by the same upload.
    EXPECT_EQ(screen->model()->Path, stored);
    // The portrait shows the picked square itself, not the uploaded copy.
    auto shown = screen->headImageView()->image();
    ASSERT_NE(shown, nullptr);
    // 400 is the shorter side of the 600 by 400 original. The uploaded copy would show 150 here.
    EXPECT_EQ(shown->pixelWidth(), 400);
    EXPECT_EQ(shown->pixelHeight(), 400);
    // The next load shows the new portrait's address.
    reappear();
    EXPECT_EQ(screen->model()->Path, stored);
}

TEST_F(KQResumeEditControllerTest, ARefusedOrFailedUploadChangesNothing) {
    ASSERT_TRUE(
        kqx::testing::addLibraryPhoto("one.png", ui::Image::withColor(ui::Color::white(), {300, 300})));
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* hud;
    };
    // The scripts are stored as functions and run inside the loop, each after its own screen has
    // loaded.
    const std::vector<Case> cases = {
        {"refused", [&] { refuse("MemberContacts", kUpload, "图片太大"); }, "图片太大"},
        {"unreachable", [&] { failToAnswer("MemberContacts", kUpload); }, KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        const auto before = KQAccountTool::account()->HeadPortraitPath;
        const auto path = screen->model()->Path;
        // Portrait, record path and account path are read after loading and before the upload;
        // these are the three places a successful upload would change.
        auto portrait = screen->headImageView()->image();
        c.script();
        backend->clearRequests();
        openSheet();
        // The sheet is opened step by step because openPicker() would put a new screen in place of
        // the one whose state was just noted.
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("choosePhoto", true)));
        driver.settle(1);
        pickAndUpload("one.png", c.hud);
        EXPECT_EQ(KQAccountTool::account()->HeadPortraitPath, before);
        EXPECT_EQ(screen->model()->Path, path);
        EXPECT_EQ(screen->headImageView()->image(), portrait);
        // The ordinary answers are restored, so that the next case starts from a normal load.
        answerAsDemo();
        driver.settle(1);
    }
}

TEST_F(KQResumeEditControllerTest, TheTakePhotoButtonUsesTheCameraWhenThereIsOneElseTheLibrary) {
    ASSERT_TRUE(
        kqx::testing::addLibraryPhoto("lib.png", ui::Image::withColor(ui::Color::white(), {200, 300})));
    {
        // The override lasts until the end of this block. The second half of the test then runs
        // with the camera available again.
        kqx::testing::SettingsOverride noCamera(kqx::testing::SettingsOverride::mergedWith(
            nlohmann::json{{device::ImagePickerController::kCameraAvailableSetting, false}}));
        auto picker = openPicker("takePhoto");
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->sourceType(), device::ImagePickerSourceType::PhotoLibrary);
        // The source type alone would not prove what is on show, so the picker's top screen is
        // checked to be the photo list.
        EXPECT_NE(std::dynamic_pointer_cast<device::PhotoPickerViewController>(picker->topViewController()),
                  nullptr);
        // Cancelled: the picker goes, nothing is sent.
        ASSERT_TRUE(driver.tapText(device::PhotoPickerViewController::kCancelTitle));
        driver.settle(1);
        EXPECT_EQ(presented(), nullptr);
        // Cancelling closes the picker without sending anything, so the first upload of this test
        // is the camera's below.
        EXPECT_EQ(requestCount(kUpload), 0u);
    }
    auto picker = openPicker("takePhoto");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType(), device::ImagePickerSourceType::Camera);
    // The shutter takes the place of picking a library photo; from there the upload runs through
    // the same steps.
    uploadShowing([&] { ASSERT_TRUE(driver.tapText(device::ImagePickerController::kShutterTitle)); },
                  "上传成功");
    driver.settle(1);
    EXPECT_EQ(presented(), nullptr);
    // The camera's picture went up.
    const auto part = backend->lastRequest(kUpload)->files.at(0);
    // The picture's size is left open here: it is enough that the bytes sent decode as an image.
    EXPECT_NE(ui::Image::withData(part.content), nullptr);
}

TEST_F(KQResumeEditControllerTest, AVisitorGetsTheLoginScreenAndNoSheet) {
    // The gate keeps visitors off the screen; one stored while it is open meets the portrait.
    open();
    // The account changes while the screen is already open, so the check has to happen at the tap
    // on the portrait, not just when the screen loads.
    signInAsVisitor();
    ASSERT_TRUE(driver.tap(screen->headImageView()));
    driver.settle(1);
    // The chooser is never created for a visitor: the login screen is pushed in place of the
    // sheet, and no upload is sent.
    EXPECT_EQ(screen->photoChooser(), nullptr);
    EXPECT_EQ(driver.navigationController()->topViewController()->className(), "KQLoginViewController");
    EXPECT_EQ(requestCount(kUpload), 0u);
}

}  // namespace
