/*
 * Opens the picture preview for a message and checks what it shows, how it zooms, saves and
 * closes. Pictures come from the app's documents folder or, over HTTP, from the sandbox's file
 * storage. Most cases present the preview through the fixture's open(), which comes back once
 * loading has ended; those about a download still under way set it up themselves, to look at it
 * before that end. The fixture signs the client in before building its window and empties the
 * window before the client is taken down.
 */
#include "im/kit/conversation/VXImagePreviewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/engine/HttpTransfer.h"
#include "im/engine/Md5.h"
#include "im/kit/conversation/VXImageMessageCell.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/im/kit/conversation/VXMessageModelTesting.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"

namespace {

using clienttest::kPeer;
using clienttest::kUser;
using kqx::testing::SettingsOverride;

using vx_testing::kOwn;
using vx_testing::kReceived;
// The height given to the navigation bar: the screen is made 480 + 64 = 544 points high, which
// leaves 480 for the preview.
constexpr double kBar = 64;

// Fitted and centred frames come out of floating-point divisions, so they are compared with a
// small tolerance.
void expectRect(const ui::Rect& actual, const ui::Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

// Counts the ends of loading.
struct Preview : VXImagePreviewController {
    // Called when loading ends in failure or is cancelled as well as after success, so waiting for
    // it cannot hang on a picture that does not come.
    void imageDownloadDone() override { ++done; }
    // Zero while loading goes on. Cases expect exactly 1 afterwards, which would also reveal an
    // end reported twice.
    int done = 0;
};

// The bytes of a PNG in one flat colour. The cases go by its size in pixels, which tells one
// picture from another.
std::string picture(int width, int height) {
    return ui::Image::withColor(ui::Color::rgb255(212, 175, 55), {double(width), double(height)})->pngData().value();
}

// The preview on a 320 x 480 screen, the client signed in to the sandbox, whose file storage
// serves the full pictures.
class ImagePreviewTest : public clienttest::SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        // A failed ASSERT in the base class's SetUp returns from that function only, so the
        // failure has to be asked for here before signing in on a client that is not ready.
        if (HasFatalFailure()) return;
        signIn();
        savedScreen_ = ui::Screen::main().bounds();
        // Under the navigation bar the preview's view is 320 x 480.
        ui::Screen::main().setBounds(ui::Rect::make(0, 0, 320, 480 + kBar));
        // As large as the enlarged screen, so that screen and window agree in the layout.
        window_ = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 320, 480 + kBar));
        root_ = std::make_shared<ui::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        driver_.settle();
    }
    void TearDown() override {
        // The window is null when SetUp gave up early. Taking the root controller away lets go of
        // a preview that is still presented.
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
        // Runs what is still queued on the main loop while the client exists, before the base
        // class takes it down.
        driver_.settle();
        ui::Screen::main().setBounds(savedScreen_);
        SignedInClientTest::TearDown();
    }

    // A message as the conversation would hold it. The url may be a web address or, in an own
    // message, also the path of a local file; in a received one a path is not read as a file, so
    // the direction matters for what gets loaded.
    static std::shared_ptr<VXMessageModel> model(unsigned direction, const std::string& url) {
        auto content = std::make_shared<VXImageMessage>();
        content->setImageUrl(url);
        auto m = std::make_shared<VXMessageModel>();
        m->conversationType = 1;
        m->targetId = kPeer;
        m->messageId = 5;
        m->messageDirection = direction;
        // The sender has to agree with the direction: the signed-in user for an own message, the
        // peer for a received one.
        m->senderUserId = direction == kOwn ? kUser : kPeer;
        m->content = content;
        return m;
    }
    // As the conversation screen opens it; returns once loading has ended.
    std::shared_ptr<Preview> open(const std::shared_ptr<VXMessageModel>& m) {
        auto preview = std::make_shared<Preview>();
        // Set before presenting, because loading starts when the view appears and takes the
        // address from the model.
        preview->messageModel = m;
        root_->presentViewController(ui::NavigationController::withRootViewController(preview), true);
        driver_.settle(1);
        // The picture may come over the network, so this waits for the end of loading itself and
        // not just for the animation. EXPECT is used since the function returns a value.
        EXPECT_TRUE(kqx::testing::waitFor([&] { return preview->done > 0; }));
        driver_.settle();
        return preview;
    }
    // Writes into the app's own documents folder and returns the full path, the form in which an
    // own message names a local picture. A file of the same name is replaced.
    std::string inHome(const std::string& name, const std::string& bytes) {
        const std::string path = base::files::join(base::paths::documents(), name);
        EXPECT_TRUE(base::files::writeAtomically(path, bytes));
        return path;
    }
    // Joins the failure image's name and the text, as in "broken 图片加载失败", so one comparison covers
    // both. A label that is missing or not visible gives "", which stands for no failure.
    std::string shownFailure(const Preview& p) {
        auto label = p.failureLabel();
        return label && ui::testing::Driver::isVisible(*label) ? p.failureImageName() + " " + label->text() : "";
    }
    // Without an alert the result is "", which differs from the messages expected and fails the
    // comparison instead of the lookup.
    std::string alertMessage() const {
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver_.topmostAlertView());
        return alert ? alert->message() : "";
    }

    ui::Rect savedScreen_;
    std::shared_ptr<ui::Window> window_;
    // Stands in for the conversation screen; the previews are presented from it and it is checked
    // for having none left.
    std::shared_ptr<ui::ViewController> root_;
    ui::testing::Driver driver_;
};

}  // namespace

TEST_F(ImagePreviewTest, APictureIsFittedIntoTheScreenNeverEnlargedAndCentred) {
    // This controller is not presented. It serves to call createUIImageView by itself, whose frame
    // starts at 0, 0; the centring is checked on the presented preview further down.
    auto preview = std::make_shared<VXImagePreviewController>();
    auto parent = std::make_shared<ui::View>(ui::Rect::make(0, 0, 320, 480));
    struct Case {
        int width, height;
        ui::Size shown;
    };
    // The scale is the smallest of width ratio, height ratio and 1. For 2000 x 1000 the ratios are
    // 0.16 and 0.48, giving 320 x 160; for 1000 x 2000 they are 0.32 and 0.24, giving 240 x 480.
    // 100 x 100 could grow 3.2 times but stays as it is.
    const Case cases[] = {
        {2000, 1000, {320, 160}}, {1000, 2000, {240, 480}}, {100, 100, {100, 100}}, {320, 480, {320, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto image = ui::Image::withColor(ui::Color::white(), {double(c.width), double(c.height)});
        expectRect(preview->createUIImageView(image, parent)->frame(), ui::Rect::make(0, 0, c.shown.width, c.shown.height));

        // Every round writes over the same file, so a picture remembered by its path from the
        // round before would show up with the wrong size.
        auto shown = open(model(kOwn, inHome("fit.png", picture(c.width, c.height))));
        ASSERT_TRUE(shown->imageView());
        ASSERT_EQ(shown->view()->bounds().size, (ui::Size{320, 480}));
        // Half of the space left over goes to either side: 320 x 160 starts at y = 160, and 240 x
        // 480 at x = 40.
        expectRect(shown->imageView()->frame(),
                   ui::Rect::make((320 - c.shown.width) / 2, (480 - c.shown.height) / 2, c.shown.width, c.shown.height));
        EXPECT_EQ(shown->scrollView()->zoomScale(), 1);
        // Fitting changes the view's frame and not the picture, which keeps its own pixels for
        // zooming and saving.
        EXPECT_EQ(shown->originalImageView()->image()->size(), (ui::Size{double(c.width), double(c.height)}));
        EXPECT_EQ(shownFailure(*shown), "");
        EXPECT_FALSE(shown->vxImageProressView()->superview());
        EXPECT_EQ(shown->done, 1);
        // Closes the preview before the next round, which presents another one from the same root
        // controller.
        ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Cancel")));
        driver_.settle(1);
        EXPECT_FALSE(root_->presentedViewController());
    }
}

TEST_F(ImagePreviewTest, PinchingZoomsUpToTenTimesAndKeepsThePictureInTheMiddle) {
    auto preview = open(model(kOwn, inHome("wide.png", picture(2000, 1000))));
    auto scroll = preview->scrollView();
    ASSERT_TRUE(scroll);
    // The picture starts fitted at 320 x 160, so a scale of 2 makes it 640 x 320.
    ASSERT_TRUE(driver_.pinch(scroll, 2));
    EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
    // Wider than the screen now, not yet taller: in the middle of the screen's height.
    EXPECT_NEAR(preview->imageView()->frame().width(), 640, 1e-6);
    // 320 is still less than the height of 480, so the centre stays at 240. Across, the content is
    // wider than the screen and the centre is the middle of the content, 320.
    EXPECT_NEAR(preview->imageView()->center().y, 240, 1e-6);
    EXPECT_NEAR(preview->imageView()->center().x, scroll->contentSize().width / 2, 1e-6);

    ASSERT_TRUE(driver_.pinch(scroll, 20));  // beyond ten: ten
    // A pinch multiplies the present scale: 2 times 20 would be 40, and the limit holds it at 10.
    EXPECT_NEAR(scroll->zoomScale(), 10, 1e-9);
    EXPECT_EQ(preview->imageView()->frame().size, (ui::Size{3200, 1600}));
    // At 3200 x 1600 the picture exceeds the screen both ways, so its centre is half of its own
    // size.
    EXPECT_EQ(preview->imageView()->center(), (ui::Point{1600, 800}));
    driver_.snapshot("image-preview-zoomed");

    // 10 times 0.1 is 1 again: the picture is back at 320 x 160 and in the middle of the screen.
    ASSERT_TRUE(driver_.pinch(scroll, 0.1));
    EXPECT_NEAR(scroll->zoomScale(), 1, 1e-9);
    EXPECT_EQ(preview->imageView()->center(), (ui::Point{160, 240}));
}

TEST_F(ImagePreviewTest, TheFullPictureIsDownloadedWithProgressAndEachFailureSaysWhat) {
    files_.putFile("full.png", picture(1200, 800));
    // The server delivers this file without an error, so the failure can only come from decoding
    // it.
    files_.putFile("notapicture", "these bytes are no picture");
    struct Case {
        const char* name;
        unsigned direction;
        std::string url;
        std::string failure;  // "" when the picture shows
    };
    // The image and the text together tell the failures apart: a file the server does not have
    // counts as deleted, an address without a server as not loaded, and bytes that are no picture
    // get the first one's image with the second one's text. A received path to a local file ends
    // like an address that cannot be reached.
    const Case cases[] = {
        {"received", kReceived, files_.url("full.png"), ""},
        {"own, still at its address", kOwn, files_.url("full.png"), ""},
        {"gone from the server", kReceived, files_.url("missing.png"), "exclamation 图片已被删除"},
        {"no server there", kReceived, "http://127.0.0.1:1/full.png", "broken 图片加载失败"},
        {"not a picture", kReceived, files_.url("notapicture"), "exclamation 图片加载失败"},
        {"received, naming a file of the device", kReceived, "/etc/passwd", "broken 图片加载失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Put up by hand, so that the overlay can be read before any answer arrives.
        auto preview = std::make_shared<Preview>();
        preview->messageModel = model(c.direction, c.url);
        // There is no navigation controller here to lay the view out, so it gets the place under
        // the bar by hand.
        preview->view()->setFrame(ui::Rect::make(0, kBar, 320, 480));
        window_->addSubview(preview->view());
        // Appearing is what starts the loading, and without a presentation the call has to be made
        // here.
        preview->viewDidAppear(false);
        auto overlay = preview->vxImageProressView();
        EXPECT_EQ(overlay->label()->text(), "0%");
        EXPECT_EQ(overlay->superview(), preview->view());
        // The middle of the 320 x 480 view, in its own coordinates and so without the bar's 64
        // points.
        EXPECT_EQ(overlay->center(), (ui::Point{160, 240}));
        EXPECT_EQ(overlay->frame().size, (ui::Size{135, 135}));
        ASSERT_TRUE(kqx::testing::waitFor([&] { return preview->done > 0; }));
        EXPECT_EQ(preview->done, 1);
        // The first fetch reports its progress to the end (the library keeps the file: the
        // second comes from its cache at once).
        if (&c == &cases[0]) EXPECT_EQ(overlay->label()->text(), "100%");
        EXPECT_FALSE(overlay->superview());
        EXPECT_EQ(shownFailure(*preview), c.failure);
        // The zooming image view is created only for a picture that could be decoded, so its
        // absence goes with the failure text.
        EXPECT_EQ(preview->imageView() != nullptr, c.failure.empty());
        if (c.failure.empty()) {
            EXPECT_EQ(preview->originalImageView()->image()->size(), (ui::Size{1200, 800}));
            EXPECT_EQ(preview->view()->backgroundColor(), ui::Color::black());
        } else {
            EXPECT_EQ(preview->view()->backgroundColor(), ui::Color::white());
            // Centred across, (320 - 150) / 2 = 85, and starting at half the height of 480.
            EXPECT_EQ(preview->failureLabel()->frame(), ui::Rect::make(85, 240, 150, 30));
        }
        // Added by hand, so it has to be removed by hand; otherwise it would lie under the next
        // round's view.
        preview->view()->removeFromSuperview();
    }
}

// The local path of an own picture arrives in the message's body: only files of the app's own
// folder are read.
TEST_F(ImagePreviewTest, AnOwnLocalPictureIsReadOnlyFromInsideTheAppsFolder) {
    namespace fs = std::filesystem;
    const std::string home = base::paths::home();
    // A real picture, so a case that ends here has to show something; the refused paths lead to
    // real files too, apart from the missing one.
    const std::string inside = inHome("mine.png", picture(300, 200));
    // A real picture just outside the app's folder, reachable by an absolute path, by climbing
    // out with "..", and through a link placed inside.
    const std::string outsideName = "outside-" + fs::path(home).filename().string() + ".png";
    // Its name contains the home folder's own name, because it lies in the parent folder, where
    // other home folders may have their files as well.
    const std::string outside = (fs::path(home).parent_path() / outsideName).string();
    ASSERT_TRUE(base::files::writeAtomically(outside, picture(300, 200)));
    const std::string link = base::files::join(base::paths::documents(), "link.png");
    std::error_code ignored;
    // create_symlink fails if the name is taken, so an old link is removed first. The form with an
    // error code does not throw when there is none.
    fs::remove(link, ignored);
    // The first argument is the target, the second the new link. This form throws on failure, so
    // the case below cannot pass for want of a link.
    fs::create_symlink(outside, link);
    struct Case {
        const char* name;
        std::string path;
        bool shown;
    };
    // What counts is where a path ends, not how it is written: Documents/../Documents/mine.png
    // comes back inside, while Documents/../../ leads to the folder above the home folder.
    const Case cases[] = {
        {"inside", inside, true},
        {"inside, through a harmless ..", base::files::join(base::paths::documents(), "../Documents/mine.png"), true},
        {"missing", base::files::join(base::paths::documents(), "gone.png"), false},
        {"absolute, outside", outside, false},
        {"climbing out with ..", base::files::join(base::paths::documents(), "../../" + outsideName), false},
        {"a link leading out", link, false},
        {"relative", "Documents/mine.png", false},
        {"system file", "/etc/passwd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing file is the exception: its path lies inside the app's folder, so the check
        // accepts it although there is nothing to show.
        EXPECT_EQ(VXKitUtility::isInsideSandbox(c.path), c.shown || c.path.find("gone") != std::string::npos);
        auto preview = open(model(kOwn, c.path));
        // A refused path looks just like a missing file, with the same image and text, so the
        // screen does not tell whether something exists outside.
        EXPECT_EQ(shownFailure(*preview), c.shown ? "" : "exclamation 图片已被删除");
        // originalImageView is there after a failure too, with a null image, unlike imageView,
        // which is then null itself.
        EXPECT_EQ(preview->originalImageView()->image() != nullptr, c.shown);
        ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Cancel")));
        driver_.settle(1);
    }
    // The outside file is not in the home folder, so clearing that folder would not remove it.
    fs::remove(link, ignored);
    fs::remove(outside, ignored);
}

TEST_F(ImagePreviewTest, SaveAddsThePictureToTheAlbumAndAFailedOrEmptySaveSaysSo) {
    // The album may hold pictures already, so the checks count from here instead of from zero.
    const auto before = device::PhotoLibrary::assets(device::PhotoLibrary::kSavedPhotosAlbum).size();
    auto preview = open(model(kOwn, inHome("keep.png", picture(400, 300))));
    ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Save")));
    driver_.settle();
    EXPECT_EQ(alertMessage(), VXKitLocalizedString("SavePhotoSuccess"));
    const auto saved = device::PhotoLibrary::assets(device::PhotoLibrary::kSavedPhotosAlbum);
    // Exactly one more, and the new photo is the last of the album, which is why back() is read
    // next.
    ASSERT_EQ(saved.size(), before + 1);
    auto image = device::PhotoLibrary::image(saved.back());
    ASSERT_TRUE(image);
    // The full 400 x 300 is saved, not the 320 x 240 that the preview shows on this screen.
    EXPECT_EQ(image->size(), (ui::Size{400, 300}));
    ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    driver_.settle();

    {
        // The override is limited to this block. The same preview is still open, so the picture is
        // there and the refused access alone makes the save fail.
        SettingsOverride refused(R"({"device.photoLibraryAccess": "denied"})");
        ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Save")));
        driver_.settle();
        EXPECT_EQ(alertMessage(), VXKitLocalizedString("SavePhotoFailed"));
        ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
        driver_.settle();
    }
    ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Cancel")));
    driver_.settle(1);

    // No picture can be loaded here, yet Save can still be tapped and has to answer with the
    // failure message.
    auto empty = open(model(kOwn, base::files::join(base::paths::documents(), "gone.png")));
    ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Save")));
    driver_.settle();
    EXPECT_EQ(alertMessage(), VXKitLocalizedString("SavePhotoFailed"));
    // Still one more than at the start: neither of the two failed saves has added anything.
    EXPECT_EQ(device::PhotoLibrary::assets(device::PhotoLibrary::kSavedPhotosAlbum).size(), before + 1);
}

TEST_F(ImagePreviewTest, ClosingDuringTheDownloadLeavesNothingBehind) {
    files_.putFile("late.png", picture(800, 600));
    std::weak_ptr<Preview> gone;
    {
        // The case's own pointer ends with this block; after that, just the presentation or
        // something left over from the download could keep the preview alive.
        auto preview = std::make_shared<Preview>();
        gone = preview;
        preview->messageModel = model(kReceived, files_.url("late.png"));
        // Presented without animation and closed before the driver settles, so that Cancel comes
        // while the picture is still on its way.
        root_->presentViewController(ui::NavigationController::withRootViewController(preview), false);
        ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Cancel")));
    }
    driver_.settle(1);
    // The unfinished download must not own the preview, or the weak pointer would still find it.
    EXPECT_TRUE(gone.expired());
    // A second fetch of the same picture ends after the first.
    bool fetched = false;
    // Success and failure both set the flag, as what matters is that the fetch has ended. By then
    // an answer to the closed preview would have come as well, and the checks below can look for
    // its traces.
    VXIMClient::sharedVXIMClient().downloadMediaFile(
        1, std::string(kPeer), 1, files_.url("late.png"), nullptr, [&](const std::string&) { fetched = true; },
        [&](int) { fetched = true; });
    // The callbacks write to a local variable by reference, so the function must not be left
    // before one of them has run.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return fetched; }));
    driver_.settle();
    EXPECT_FALSE(root_->presentedViewController());
    EXPECT_FALSE(driver_.topmostAlertView());
    EXPECT_FALSE(driver_.hasText(VXImagePreviewController::kLoadFailedText));
    EXPECT_FALSE(driver_.hasText(VXImagePreviewController::kDeletedText));
    EXPECT_FALSE(driver_.findByClassName("VXImageMessageProgressView", true));
}

TEST_F(ImagePreviewTest, ClosingThePreviewCancelsItsDownloadAndFreesItsSlot) {
    files_.putFile("slow.png", picture(800, 600));
    files_.putFile("next.png", picture(300, 200));
    // A server that sends a byte now and then: the downloads would hold their slots for
    // minutes.
    files_.trickleNextDownloads(Vexaro::kMaxRunningDownloads, std::chrono::milliseconds(5));
    // Three pictures fetched elsewhere hold three slots; the preview's takes the last.
    auto& client = VXIMClient::sharedVXIMClient();
    // The handles of the other downloads, kept to cancel them at the end.
    std::vector<std::shared_ptr<Vexaro::TransferControl>> others;
    std::atomic<int> othersCancelled{0};
    // Runs from 1 to one below the limit, three downloads here. The query gives each an address of
    // its own, different from the preview's too.
    for (int n = 1; n < Vexaro::kMaxRunningDownloads; ++n)
        others.push_back(client.downloadMediaFile(1, std::string(kPeer), 1,
                                                  files_.url("slow.png?n=" + std::to_string(n)), nullptr,
                                                  nullptr, [&](int code) {
                                                      // Other codes are not counted, so a download that
                                                      // ended in some other way would leave the sum short
                                                      // of three at the end.
                                                      if (code == kVXMediaDownloadCancelled)
                                                          ++othersCancelled;
                                                  }));
    const std::string url = files_.url("slow.png");
    auto preview = std::make_shared<Preview>();
    preview->messageModel = model(kReceived, url);
    root_->presentViewController(ui::NavigationController::withRootViewController(preview), false);
    driver_.settle(1);
    // Three from the loop and the preview's own: the slots are full from here on.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return files_.tricklingDownloads() == 4; }));
    EXPECT_TRUE(preview->vxImageProressView()->superview());

    // The next picture waits for a slot.
    std::atomic<bool> fetched{false};
    client.downloadMediaFile(
        1, std::string(kPeer), 1, files_.url("next.png"), nullptr,
        [&](const std::string&) { fetched = true; }, nullptr);
    // Waiting for the queue to show 1 proves that the request has arrived and is being held back;
    // fetched being false would by itself also fit a request that had just begun.
    ASSERT_TRUE(kqx::testing::waitFor([] { return Vexaro::QueuedDownloads() == 1; }));
    EXPECT_FALSE(fetched);

    // Closing the preview gives its download up: the waiting picture arrives, and the preview's
    // ends quietly with nothing kept.
    ASSERT_TRUE(driver_.tapText(VXKitLocalizedString("Cancel")));
    driver_.settle(1);
    EXPECT_FALSE(root_->presentedViewController());
    // The other three are still trickling, so this picture can arrive only through the slot that
    // the preview gave back.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return fetched.load(); }));
    // Counted at the server: the transfer itself has stopped, it is not merely ignored by the
    // client.
    EXPECT_TRUE(kqx::testing::waitFor([&] { return files_.tricklingDownloads() == 3; }));
    driver_.settle();
    // The case still holds the preview, so it can be read after closing. A cancelled load ends
    // once, like any other, but with neither a failure text nor the overlay.
    EXPECT_EQ(preview->done, 1);
    EXPECT_EQ(shownFailure(*preview), "");
    EXPECT_FALSE(preview->vxImageProressView()->superview());
    // The partial file from which a download could be resumed has to be gone as well.
    EXPECT_FALSE(base::files::exists(Vexaro::ResumeFilePath(url)));
    const std::string digest = Vexaro::Md5(url.data(), url.size()).HexDigest();
    // Goes through the whole home folder by file name, so a file named by the MD5 of the address
    // would be found in whichever folder it lay.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base::paths::home()))
        EXPECT_NE(entry.path().filename().string(), digest) << entry.path();

    // The slow transfers would otherwise go on after the test. Their callbacks count in a local
    // variable, so the wait below has to see all three before the function returns.
    for (const auto& other : others) VXIMClient::cancelMediaDownload(other);
    EXPECT_TRUE(kqx::testing::waitFor([&] { return othersCancelled.load() == 3; }));
}
