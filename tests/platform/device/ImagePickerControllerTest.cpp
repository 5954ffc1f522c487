/*
 * Drives the image picker through a window as a user would, by tapping its texts and photos. The
 * fixture shows a root controller and presents a picker whose delegate records each outcome and
 * dismisses it. Pictures come from the shared camera or the photo library, and their size and
 * colours tell which image came back and how it was cropped. The driver must settle after
 * presenting and after tapping before results are read.
 */
#include "platform/device/ImagePickerController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/device/Camera.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/ScannerTesting.h"
#include "tests/support/SettingsOverride.h"

namespace {

using device::ImagePickerController;
using device::ImagePickerSourceType;

// A picture whose left half is red and right half blue, with a green square in its middle.
std::shared_ptr<const ui::Image> marked(int width, int height) {
    // Pixels lie row by row, so (x, y) is at y * width + x. In a picture 300 wide, columns 0 to
    // 149 are red and 150 to 299 are blue.
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y * width + x)] = x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    return ui::Image::fromPixels(width, height, std::move(pixels));
}

// Keeps what the picker reports. Both callbacks dismiss the picker without animation, which is why
// the tests can expect the root to present nothing afterwards.
struct PickerRecorder : device::ImagePickerControllerDelegate {
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                            const device::ImagePickerInfo& info) override {
        picked.push_back(info);
        picker.dismissViewControllerAnimated(false);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancelled;
        picker.dismissViewControllerAnimated(false);
    }
    std::vector<device::ImagePickerInfo> picked;
    int cancelled = 0;
};

class ImagePickerControllerTest : public ::testing::Test {
  protected:
    // The root needs a visible key window before it can present a picker, and settling lets the
    // first layout finish.
    void SetUp() override {
        window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver.settle();
    }
    // Source, editing and delegate are set before the picker is presented, so it appears already
    // configured. The caller gets it back settled and ready for taps.
    std::shared_ptr<ImagePickerController> present(ImagePickerSourceType source, bool editing) {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setSourceType(source);
        picker->setAllowsEditing(editing);
        picker->setDelegate(recorder);
        root->presentViewController(picker, false);
        driver.settle();
        return picker;
    }

    ui::testing::Driver driver;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PickerRecorder> recorder = std::make_shared<PickerRecorder>();
};

TEST_F(ImagePickerControllerTest, TheEditedImageIsTheCentredSquare) {
    struct Case {
        int width, height;
    };
    // Wide, tall and already square pictures cover a cut at the sides, a cut at top and bottom,
    // and no cut.
    for (const Case c : {Case{300, 200}, Case{200, 300}, Case{120, 120}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto image = marked(c.width, c.height);
        auto square = ImagePickerController::centreSquare(*image);
        ASSERT_NE(square, nullptr);
        const int side = std::min(c.width, c.height);
        EXPECT_EQ(square->pixelWidth(), side);
        EXPECT_EQ(square->pixelHeight(), side);
        // The square's halves are the picture's middle: red left of the centre, blue right of it.
        EXPECT_NEAR(square->pixelColor(side / 2 - 2, side / 2).red, 1, 0.01);
        // For 300x200 the side is 200 and the cut starts at column 50. Square columns 98 and 102
        // are then picture columns 148 and 152, on either side of the colour change at 150.
        // Staying two pixels off the change avoids a blended edge.
        EXPECT_NEAR(square->pixelColor(side / 2 + 2, side / 2).blue, 1, 0.01);
    }
}

TEST_F(ImagePickerControllerTest, TheCameraTakesWhatItSeesAndHandsOverBothImages) {
    device::Camera::shared().setImage(marked(400, 300));
    auto picker = present(ImagePickerSourceType::Camera, true);
    ASSERT_TRUE(driver.tapText(ImagePickerController::kShutterTitle));
    driver.settle();
    ASSERT_EQ(recorder->picked.size(), 1u);
    EXPECT_EQ(recorder->picked[0].originalImage->pixelWidth(), 400);
    // With editing on, the 400x300 picture comes whole as the original and as its 300x300 centre
    // as the edited image.
    EXPECT_EQ(recorder->picked[0].editedImage->pixelWidth(), 300);
    EXPECT_EQ(recorder->picked[0].editedImage->pixelHeight(), 300);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The camera is shared by the whole process, so its picture is taken away again for later
    // tests.
    device::Camera::shared().setImage(nullptr);
}

TEST_F(ImagePickerControllerTest, WithoutACameraTheLibraryShowsAndCancelReachesTheDelegate) {
    ASSERT_TRUE(kqx::testing::addLibraryPhoto("p.png", marked(40, 20)));
    {
        // The camera is missing only inside this block. After it the same query must report the
        // camera as available again.
        kqx::testing::SettingsOverride noCamera(R"({"device.cameraAvailable": false})");
        EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
        auto picker = present(ImagePickerSourceType::Camera, false);
        // The picker was asked for the camera, yet the library's controller is on top: it falls
        // back instead of failing.
        EXPECT_NE(std::dynamic_pointer_cast<device::PhotoPickerViewController>(picker->topViewController()), nullptr);
        ASSERT_TRUE(driver.tapText(device::PhotoPickerViewController::kCancelTitle));
        driver.settle();
        EXPECT_EQ(recorder->cancelled, 1);
        EXPECT_TRUE(recorder->picked.empty());
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    // Without editing only the picture itself comes.
    present(ImagePickerSourceType::PhotoLibrary, false);
    // A photo in the library carries its file name as accessibility label, which is how the test
    // finds the one it added.
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("p.png", true)));
    driver.settle();
    ASSERT_EQ(recorder->picked.size(), 1u);
    EXPECT_EQ(recorder->picked[0].originalImage->pixelWidth(), 40);
    EXPECT_EQ(recorder->picked[0].editedImage, nullptr);
}

}  // namespace
