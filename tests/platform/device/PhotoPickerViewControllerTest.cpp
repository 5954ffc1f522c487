// The photo picker choosing several photos: ticks in the order tapped, pre-selected photos,
// the least and the most allowed, one photo at once, and cancel.
#include "platform/device/PhotoPickerViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/ScannerTesting.h"

namespace {

using device::PhotoAsset;
using device::PhotoPickerViewController;

// The exclamation mark keeps these two apart from thumbnail names, as they share one list of taps
// with them.
constexpr const char* kPickerDone = "!done";
constexpr const char* kPickerCancel = "!cancel";

// Shows an empty root controller in a window and fills the library with four photos. The picker is
// presented over that root, and the same window serves all cases of the test.
class PhotoPickerMultipleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver.settle();
        // With pictures of its own the home no longer shows the demo albums, so the picker offers
        // exactly these four.
        for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
            std::vector<uint32_t> pixels(40 * 30, 0xFF336699u);
            ASSERT_TRUE(
                kqx::testing::addLibraryPhoto(name, ui::Image::fromPixels(40, 30, std::move(pixels))));
        }
    }

    // Finds the photo as the library lists it. For a name that is not there it makes up an asset
    // whose path leads nowhere, which is how \"gone.png\" becomes a photo chosen earlier and
    // deleted since.
    static PhotoAsset asset(const std::string& name) {
        for (const auto& shown : device::PhotoLibrary::assets())
            if (shown.fileName == name) return shown;
        return {"/nowhere/" + name, "", name};
    }

    ui::testing::Driver driver;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window;
};

}  // namespace

TEST_F(PhotoPickerMultipleTest, ReportsTheTickedPhotosOrOneOrNoneAsTheSelectionAllows) {
    struct Case {
        const char* name;
        int minimum, maximum;
        std::vector<std::string> preselected;
        std::vector<std::string> taps;  // thumbnails, kPickerDone or kPickerCancel
        // No value means the callback must not run at all, which is different from a report with
        // an empty list. The same holds for the single photo below.
        std::optional<std::vector<std::string>> several;
        std::optional<std::string> one;
        bool cancelled = false;
        const char* alert = nullptr;
        const char* doneTitle = nullptr;  // the done button before the last tap
    };
    // In the second case b and d come ticked; the tap on b removes it and the tap on a adds one at
    // the end. That leaves d, a and the title 2/9. With a maximum of 1 the title has no count, and
    // the tap itself reports.
    const Case cases[] = {
        {"several, in the order ticked",
         1,
         9,
         {},
         {"c.png", "a.png", kPickerDone},
         {{"c.png", "a.png"}},
         {},
         false,
         nullptr,
         "完成(2/9)"},
        {"pre-selected ones come ticked; an untick drops one",
         1,
         9,
         {"b.png", "d.png"},
         {"b.png", "a.png", kPickerDone},
         {{"d.png", "a.png"}},
         {},
         false,
         nullptr,
         "完成(2/9)"},
        {"pre-selected ones gone from the library are left out",
         1,
         9,
         {"gone.png", "b.png"},
         {kPickerDone},
         {{"b.png"}},
         {},
         false,
         nullptr,
         "完成(1/9)"},
        {"a tap past the most ticks nothing and says so",
         1,
         2,
         {},
         {"a.png", "b.png", "c.png", kPickerDone},
         {{"a.png", "b.png"}},
         {},
         false,
         "最多只能选择2张照片",
         "完成(2/2)"},
        {"done waits for the least",
         2,
         9,
         {},
         {"a.png", kPickerDone},
         std::nullopt,
         {},
         false,
         nullptr,
         "完成(1/9)"},
        {"cancel keeps what was chosen before",
         1,
         9,
         {"b.png"},
         {"a.png", kPickerCancel},
         std::nullopt,
         {},
         true,
         nullptr,
         "完成(2/9)"},
        {"one at most: a tap reports it at once",
         1,
         1,
         {},
         {"c.png"},
         std::nullopt,
         {"c.png"},
         false,
         nullptr,
         "完成"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::vector<std::string>> several;
        std::optional<std::string> one;
        bool cancelled = false;
        PhotoPickerViewController::MultipleSelection selection{.minimumCount = c.minimum,
                                                               .maximumCount = c.maximum};
        for (const auto& name : c.preselected) selection.selected.push_back(asset(name));
        // The callbacks write into locals of this pass by reference, so the picker must be gone
        // before the pass ends. The dismissal at the bottom takes care of the case that reports
        // nothing.
        selection.didSelectAssets = [&several](std::vector<PhotoAsset> chosen) {
            // Gives the optional a value before any photo is added, so that even an empty report
            // would be seen.
            several.emplace();
            for (const auto& photo : chosen) several->push_back(photo.fileName);
        };
        selection.didSelectAsset = [&one](PhotoAsset photo) { one = photo.fileName; };
        selection.didCancel = [&cancelled] { cancelled = true; };
        auto picker = PhotoPickerViewController::presentFrom(root, std::move(selection));
        driver.settle();
        for (size_t i = 0; i < c.taps.size(); ++i) {
            const std::string& tap = c.taps[i];
            // The title has to be read before the last tap, because that tap may close the picker.
            if (i + 1 == c.taps.size()) {
                auto done = picker->navigationItem().rightBarButtonItem();
                ASSERT_NE(done, nullptr);
                EXPECT_EQ(done->title, c.doneTitle);
            }
            if (tap == kPickerDone) {
                // The item is pressed directly, even when it is disabled as in \"done waits for
                // the least\". That press must report nothing.
                picker->navigationItem().rightBarButtonItem()->press();
            } else if (tap == kPickerCancel) {
                ASSERT_TRUE(driver.tapText(PhotoPickerViewController::kCancelTitle));
            } else {
                ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(tap, true)));
            }
            driver.settle();
        }
        // Compares the order as well as the names, and also whether there was a report at all.
        EXPECT_EQ(several, c.several);
        EXPECT_EQ(one, c.one);
        EXPECT_EQ(cancelled, c.cancelled);
        if (c.alert) {
            // The alert has been up since the tap on c.png, and done was pressed beneath it. It
            // must be answered here, or it would still cover the window in the next case.
            auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView());
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->message(), c.alert);
            ASSERT_TRUE(driver.pressAlertButton(PhotoPickerViewController::kTooManyButton));
            driver.settle();
        }
        const bool reported = several || one || cancelled;
        // A report comes once the picker is gone; without one it stays up with its ticks.
        EXPECT_EQ(root->presentedViewController() == nullptr, reported);
        if (!reported) {
            // Of the cases above just \"done waits for the least\" comes here, which is why a.png
            // can be named outright as the ticked photo.
            EXPECT_FALSE(picker->navigationItem().rightBarButtonItem()->enabled);
            auto tick = driver.findByAccessibilityLabel(
                std::string("a.png") + PhotoPickerViewController::kTickSuffix, true);
            ASSERT_NE(tick, nullptr);
            EXPECT_FALSE(tick->isHidden());
            // Clears the root for the next case, which presents its own picker from it.
            root->dismissViewControllerAnimated(false);
            driver.settle();
        }
    }
}
