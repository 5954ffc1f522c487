/*
 * Plays a user picking photos: albums are written to the library's folder on disk, the album list
 * is presented over the root controller, a tap on a row pushes the photo grid, and taps, long
 * presses and Send work on that grid. What Send hands over lands in a receiver kept by the
 * fixture, which the cases read after the driver has settled. Photos are written before the list
 * is opened, since the groups and their counts are collected at that moment. Screen size and scale
 * are global, so the fixture changes them for its layout sums and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "im/kit/conversation/VXAlbumListCell.h"
#include "im/kit/conversation/VXAlbumListViewController.h"
#include "im/kit/conversation/VXAssetHelper.h"
#include "im/kit/conversation/VXImagePickerCollectionViewCell.h"
#include "im/kit/conversation/VXImagePickerViewController.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/im/kit/conversation/KeyWindowTest.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"

using device::PhotoLibrary;
using kqx::testing::SettingsOverride;
using kqx::testing::withExifOrientation;

namespace {

using Images = std::vector<std::shared_ptr<const ui::Image>>;

// A photo of w x h pixels in one colour, stored in the album ("" the saved photos); with an
// orientation, stored as a camera held on its side stores it. Returns the file's path.
std::string addPhoto(const std::string& album, const std::string& name, int w, int h,
                     uint32_t argb = 0xFF3080C0, int orientation = 1) {
    // With "Trip" and "a.jpg" the file lands in Trip/a.jpg under the library's folder; with an
    // empty album it lies directly in that folder, beside the album folders.
    const std::string folder = album.empty() ? PhotoLibrary::folder() : PhotoLibrary::folder() + "/" + album;
    // The checks in this helper are EXPECT and not ASSERT because ASSERT can be used only in
    // functions that return void, and this one returns the path.
    EXPECT_TRUE(base::files::createDirectories(folder));
    // JPEG is lossy, so a colour read back later is close to argb but not equal to it; the cases
    // compare with a tolerance or against another decoded copy.
    auto jpeg =
        ui::Image::fromPixels(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb))->jpegData(0.8);
    EXPECT_TRUE(jpeg);
    const std::string path = folder + "/" + name;
    // Orientation 1 writes the encoded bytes as they are. Any other value goes into the EXIF data
    // while the pixels stay unturned: an 800 x 400 photo with orientation 6 is still stored 800
    // wide and is expected to come out 400 x 800.
    EXPECT_TRUE(base::files::writeAtomically(
        path, orientation == 1 ? *jpeg : withExifOrientation(*jpeg, orientation)));
    return path;
}

// Keeps the latest delivery and counts the deliveries, so a case can tell that nothing was sent
// (calls is 0) from an empty selection being sent.
class Receiver : public VXAlbumListViewControllerDelegate {
  public:
    void albumListViewControllerSelectedImages(VXAlbumListViewController&, const Images& chosen,
                                               bool isSendFullImage) override {
        // A later delivery replaces the former one; a case that sends more than once has to read
        // the images in between.
        images = chosen;
        fullImage = isSendFullImage;
        ++calls;
    }
    Images images;
    bool fullImage = false;
    int calls = 0;
};

// Each case gets a new fixture, and with it a new receiver and an empty slid_. The photo library
// itself is on disk, filled by the case.
class ImagePickerTest : public KeyWindowTest {
  protected:
    void SetUp() override {
        // A small screen of scale 1: its pixels are its points.
        savedBounds_ = ui::Screen::main().bounds();
        savedScale_ = ui::Screen::main().scale();
        // The bounds, the scale and inNavigation_ are set before the base class's SetUp, so that
        // they already hold for whatever it builds. Layout numbers in the cases, such as a cell
        // width of 73.75, rest on the width of 320.
        ui::Screen::main().setBounds(ui::Rect::make(0, 0, 320, 480));
        ui::Screen::main().setScale(1);
        inNavigation_ = true;
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        // The reverse order of SetUp: the base class clears up while the small screen is still in
        // force, then the global values go back for the tests that follow.
        KeyWindowTest::TearDown();
        ui::Screen::main().setBounds(savedBounds_);
        ui::Screen::main().setScale(savedScale_);
    }

    // As the conversation screen opens it: every group inserted at the front of the list, the
    // list presented at the final nil group.
    std::shared_ptr<VXAlbumListViewController> openAlbums() {
        auto albums = std::make_shared<VXAlbumListViewController>();
        albums->delegate = receiver_;
        auto nav = ui::NavigationController::withRootViewController(albums);
        std::weak_ptr<ui::ViewController> presenter = rootNav_;
        // The block is called once for each group and a last time with a null group, which marks
        // the end. Only that last call leads to the presentation, so where it does not come, as
        // with refused access, the list stays off the screen.
        VXAssetHelper::shareAssetHelper().getGroupsWithALAssetsGroupType(
            VXAssetsGroupAll, [albums, nav, presenter](std::shared_ptr<VXAssetsGroup> group, bool*) {
                if (group) {
                    // Inserting at the front reverses the order of the report: saved photos,
                    // Empty, Family becomes Family, Empty, saved photos.
                    albums->libraryList.insert(albums->libraryList.begin(), group);
                    return;
                }
                // The presentation is queued on the main queue rather than done inside the
                // enumeration. The presenter is held weakly, so a block that runs after the root
                // controller is gone does nothing.
                base::mainQueue().async([nav, presenter] {
                    if (auto shown = presenter.lock()) shown->presentViewController(nav, true);
                });
            });
        // The presentation has only been queued so far; the loop has to run before a caller can
        // look at what is on the screen.
        driver_.settle(1);
        return albums;
    }

    // Asks the controller itself for a cell per row instead of reading the cells on the screen, so
    // rows scrolled out of sight would be listed too.
    std::vector<std::string> rowTexts(VXAlbumListViewController& albums) {
        std::vector<std::string> texts;
        auto table = albums.tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = albums.tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(row, 0));
            texts.push_back(cell->textLabel()->text());
        }
        return texts;
    }

    // The album's grid, pushed by a tap on its row.
    std::shared_ptr<VXImagePickerViewController> openGrid(VXAlbumListViewController& albums, int row) {
        EXPECT_TRUE(driver_.selectRow(albums.tableView(), 0, row));
        driver_.settle(1);
        auto nav = albums.navigationController();
        // When the tap pushes nothing, the album list is still on top, the cast fails and the
        // result is null. The case with the empty album relies on this, so null is an answer here
        // and not an error.
        return nav ? std::dynamic_pointer_cast<VXImagePickerViewController>(nav->topViewController())
                   : nullptr;
    }

    // Works as a toggle: on an item already chosen the same tap takes the choice back. A failed
    // ASSERT leaves this helper only, not the calling test.
    void select(VXImagePickerViewController& picker, int item) {
        ASSERT_TRUE(driver_.selectItem(picker.collectionView(), 0, item)) << item;
        driver_.settle();
    }

    // A finger put down at a point of the grid, held, slid through the points, then lifted.
    void pressAndSlide(VXImagePickerViewController& picker, const std::vector<ui::Point>& gridPoints) {
        auto grid = picker.collectionView();
        // Touches are sent to the window, while the points are given in the grid's content
        // coordinates, so each is converted first, at the scroll position of that moment.
        auto toWindow = [&](ui::Point p) { return grid->convertPointToView(p, nullptr); };
        // The same touch number goes with began, moved and ended, which makes them one finger.
        window_->touchBegan(77, toWindow(gridPoints.front()));
        // Moves the clock just past the press time instead of waiting, then runs the loop so that
        // the long press is recognised before the first move.
        base::Clock::advance(VXImagePickerViewController::kPreviewPressSeconds + 0.05);
        base::RunLoop::main().runUntilIdle();
        // Starts at the second point, since the first was the touch down. After each move the
        // preview's image is noted, so a call with n points adds n - 1 entries to slid_, null
        // where no photo was shown.
        for (size_t i = 1; i < gridPoints.size(); ++i) {
            window_->touchMoved(77, toWindow(gridPoints[i]));
            base::RunLoop::main().runUntilIdle();
            slid_.push_back(picker.ivPreview()->image());
        }
        window_->touchEnded(77, toWindow(gridPoints.back()));
        base::RunLoop::main().runUntilIdle();
    }

    // Taken from the layout and not from a cell, so the item need not be on the screen, but it
    // must exist in the grid.
    ui::Point centreOf(VXImagePickerViewController& picker, int item) {
        const auto attributes =
            picker.collectionView()->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
        return {attributes->frame.midX(), attributes->frame.midY()};
    }

    ui::Rect savedBounds_;
    double savedScale_ = 2;
    // One receiver for the whole test, also when the list is opened several times; a case with
    // several rounds resets the counter itself.
    std::shared_ptr<Receiver> receiver_ = std::make_shared<Receiver>();
    // Grows over all calls of pressAndSlide within a test and is not cleared between them.
    Images slid_;
};

// The list, its rows and the way into and out of a grid, with a full album, an empty one and a
// saved photo.
TEST_F(ImagePickerTest, TheAlbumListShowsEachGroupNewestFirstWithItsCountAndAnEmptyAlbumOpensNothing) {
    // Counting from 100 gives names of one length, so sorting by name keeps the order of the
    // numbers; with f8 and f10 it would not. The blue part rises by 20 a photo, from 0 to 220,
    // which makes the last photo recognisable as the poster.
    for (int i = 0; i < 12; ++i)
        addPhoto("Family", "f" + std::to_string(100 + i) + ".jpg", 40, 30, 0xFF000000u | uint32_t(i * 20));
    addPhoto("", "saved.jpg", 40, 30);
    // A folder without photos still counts as an album and gets its row with (0).
    ASSERT_TRUE(base::files::createDirectories(PhotoLibrary::folder() + "/Empty"));

    auto albums = openAlbums();
    ASSERT_EQ(albums->navigationController()->presentingViewController(), rootNav_);
    EXPECT_EQ(albums->title(), VXKitLocalizedString("Albums"));
    // The library reports the saved photos, then its albums by name; the list turns that round.
    EXPECT_EQ(rowTexts(*albums),
              (std::vector<std::string>{"Family (12)", "Empty (0)",
                                        std::string(PhotoLibrary::kAllPhotosTitle) + " (1)"}));
    auto table = albums->tableView();
    EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 65);
    auto family =
        std::dynamic_pointer_cast<VXAlbumListCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(family);
    // Frames are read below, so the pending layout has to be done first.
    family->layoutIfNeeded();
    ASSERT_TRUE(family->imageView()->image());
    // Compared with the library's own thumbnail of the last photo rather than with the colour it
    // was made from, because both sides have then been through the same lossy encoding.
    EXPECT_EQ(family->imageView()->image()->pixelColor(0, 0),
              PhotoLibrary::thumbnail(PhotoLibrary::assets("Family").back())->pixelColor(0, 0))
        << "the poster is the album's last photo";
    EXPECT_EQ(family->imageView()->frame().x(), 0);
    // The square poster, larger than the row, is scaled down to the row's height.
    EXPECT_EQ(family->imageView()->frame().size, (ui::Size{65, 65}));
    EXPECT_EQ(family->textLabel()->frame().x(),
              family->imageView()->frame().width() + VXAlbumListCell::kTextGap);
    EXPECT_EQ(family->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);

    // Row 1 is Empty, as the list above shows. The tap is accepted, but the stack keeps the list
    // as its single controller.
    EXPECT_EQ(openGrid(*albums, 1), nullptr) << "an album without photos pushes nothing";
    EXPECT_EQ(albums->navigationController()->viewControllers().size(), 1u);

    auto grid = openGrid(*albums, 0);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->title(), "Family");
    EXPECT_EQ(grid->photos.size(), 12u);
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 12);

    // Cancel takes the whole stack away and hands nothing over.
    grid->navigationItem().rightBarButtonItem()->action(*grid->navigationItem().rightBarButtonItem());
    // Gives the dismissal time to finish; the root controller is checked right after it.
    driver_.settle(1);
    EXPECT_EQ(rootNav_->presentedViewController(), nullptr);
    EXPECT_EQ(receiver_->calls, 0);
}

TEST_F(ImagePickerTest, RefusedAccessShowsTheAlertAndPresentsNothing) {
    // A photo is there to be found, so an empty list below is due to the refused access and not to
    // an empty library.
    addPhoto("Family", "a.jpg", 40, 30);
    for (const char* access : {"denied", "restricted"}) {
        SCOPED_TRACE(access);
        // Gives settings such as {"device.photoLibraryAccess": "denied"}. The override belongs to
        // one round of the loop and has to exist before openAlbums asks for the groups.
        SettingsOverride settings(std::string(R"({"device.photoLibraryAccess": ")") + access + "\"}");
        auto albums = openAlbums();
        EXPECT_EQ(rootNav_->presentedViewController(), nullptr);
        EXPECT_TRUE(albums->libraryList.empty());
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver_.topmostAlertView());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), VXKitLocalizedString("AccessRightTitle"));
        EXPECT_EQ(alert->message(), VXKitLocalizedString("PhotoAccessRight"));
        EXPECT_EQ(driver_.alertButtonTitles(), std::vector<std::string>{VXKitLocalizedString("Cancel")});
        // The alert must be closed before the next round, which looks at the topmost alert and
        // would otherwise find this one.
        EXPECT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("Cancel")));
        driver_.settle(1);
    }
}

// Follows the selection from none to nine, to a refused tenth and back to none, with the layout
// checked on the way.
TEST_F(ImagePickerTest, ATenthPhotoIsRefusedWithTheAlertAndSendFollowsTheSelection) {
    // In four columns 24 photos make six rows, more than fit above the bar, so the grid can be
    // seen to open scrolled.
    for (int i = 0; i < 24; ++i) addPhoto("Rings", "r" + std::to_string(100 + i) + ".jpg", 40, 30);
    auto albums = openAlbums();
    auto picker = openGrid(*albums, 0);
    ASSERT_TRUE(picker);
    auto grid = picker->collectionView();

    // Four columns of (320 - 25) / 4 with gaps of 5, opened at the album's end.
    const auto first = grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    EXPECT_FLOAT_EQ(float(first->frame.width()), 73.75f);
    EXPECT_EQ(first->frame.x(), 5);
    // Three steps of 73.75 + 5 from the left edge at 5 put it at 241.25, and it ends at 315: the
    // same gap of 5 is left on the right.
    const auto fourth = grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(3, 0));
    EXPECT_DOUBLE_EQ(fourth->frame.maxX(), 315);
    EXPECT_GT(grid->contentOffset().y, 0);
    // The last item has its cell although the test has not scrolled, so the end of the album is
    // what is shown.
    EXPECT_TRUE(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(23, 0)));
    // The bar sits at the bottom of what is shown, Send on the right, the switch on the left.
    const auto bar = picker->toolBar()->frame();
    // Compared with the grid's bounds, whose origin moves with the scroll offset, because the bar
    // is placed in the grid's content coordinates and has to keep up with the scrolling.
    EXPECT_DOUBLE_EQ(bar.maxY(), grid->bounds().maxY());
    EXPECT_EQ(bar.height(), 40);
    EXPECT_EQ(picker->btnSend()->frame().maxX(), bar.width() - 8);
    EXPECT_EQ(picker->btnSend()->frame().maxY(), 37);
    // 4 + 33 = 37, the same lower edge as Send's, 3 points above the end of the 40-point bar.
    EXPECT_EQ(picker->btnFullImage()->frame(), ui::Rect::make(8, 4, 120, 33));

    EXPECT_FALSE(picker->btnSend()->isEnabled());
    // Items 23 down to 15 are nine photos, the largest number allowed; no alert may have come up
    // by then.
    for (int item = 23; item >= 15; --item) select(*picker, item);
    EXPECT_TRUE(picker->btnSend()->isEnabled());
    EXPECT_EQ(grid->indexPathsForSelectedItems().size(), 9u);
    EXPECT_EQ(driver_.topmostAlertView(), nullptr);
    auto cell = std::dynamic_pointer_cast<VXImagePickerCollectionViewCell>(
        grid->cellForItemAtIndexPath(ui::IndexPath::forItem(23, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->selectImage()->image(), VXKitUtility::imageNamed("selected", kVexaroResourceBundle));
    // The mark is a square of 22 in the lower right corner: in a cell 73.75 wide it starts at
    // 51.75.
    EXPECT_EQ(cell->selectImage()->frame(),
              ui::Rect::make(cell->bounds().width() - 22, cell->bounds().height() - 22, 22, 22));

    // The tenth choice. It has to be refused in the grid's list of selected items as well as in
    // the cell's own mark, and both are checked once the alert is closed.
    select(*picker, 14);
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver_.topmostAlertView());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), VXKitLocalizedString("MaxNumSelectPhoto"));
    EXPECT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    driver_.settle(1);
    EXPECT_EQ(grid->indexPathsForSelectedItems().size(), 9u);
    auto refused = std::dynamic_pointer_cast<VXImagePickerCollectionViewCell>(
        grid->cellForItemAtIndexPath(ui::IndexPath::forItem(14, 0)));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->selectImage()->image(), VXKitUtility::imageNamed("deselect", kVexaroResourceBundle));

    // Deselecting all but nothing keeps Send; the last one disables it again.
    for (int item = 23; item >= 16; --item) select(*picker, item);
    EXPECT_TRUE(picker->btnSend()->isEnabled());
    select(*picker, 15);
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
    EXPECT_FALSE(picker->btnSend()->isEnabled());
}

// The limit applies to the sum of the chosen files, not to a single photo: the files hold about
// 16.7 million bytes each in both kinds of round, and one byte more in total changes the result.
TEST_F(ImagePickerTest,
       BelowFiftyMillionBytesTheChosenPhotosComeAtFullResolutionUprightElseAtTheScreensSize) {
    // Three photos of 800 x 400, the second taken on its side, padded to a chosen total.
    const std::string paths[] = {addPhoto("Trip", "a.jpg", 800, 400),
                                 addPhoto("Trip", "b.jpg", 800, 400, 0xFFC03030, 6),
                                 addPhoto("Trip", "c.jpg", 800, 400)};
    struct Case {
        uint64_t total;
        bool fullImageSwitch;
        // Upright sizes in the order of the photos. For the screen, 800 x 400 is scaled by the
        // smaller of 320/800 = 0.4 and 480/400 = 1.2, giving 320 x 160; the turned 400 x 800 by
        // the smaller of 0.8 and 0.6, giving 240 x 480.
        ui::Size expected[3];
    } cases[] = {
        {49'999'999, false, {{800, 400}, {400, 800}, {800, 400}}},
        {49'999'999, true, {{800, 400}, {400, 800}, {800, 400}}},
        // Fitted to the 320 x 480 screen, upright.
        {50'000'000, false, {{320, 160}, {240, 480}, {320, 160}}},
        {50'000'000, true, {{320, 160}, {240, 480}, {320, 160}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + (c.fullImageSwitch ? " full image" : ""));
        // Zero padding past the picture's end, which decoders never read: sparse on the disk.
        const uint64_t each = c.total / 3;
        std::filesystem::resize_file(paths[0], each);
        std::filesystem::resize_file(paths[1], each);
        std::filesystem::resize_file(paths[2], c.total - 2 * each);

        // A new list and grid for each round, so neither the selection nor the switch carries
        // over. They are opened after the files got their new sizes.
        auto albums = openAlbums();
        auto picker = openGrid(*albums, 0);
        ASSERT_TRUE(picker);
        for (int item : {0, 1, 2}) select(*picker, item);
        if (c.fullImageSwitch) {
            ASSERT_TRUE(driver_.tap(picker->btnFullImage()));
            EXPECT_TRUE(picker->btnFullImage()->isSelected());
        }
        // The receiver outlives the rounds; from zero, the check below proves exactly one delivery
        // for this Send.
        receiver_->calls = 0;
        ASSERT_TRUE(driver_.tap(picker->btnSend()));
        driver_.settle(1);
        ASSERT_EQ(receiver_->calls, 1);
        EXPECT_EQ(receiver_->fullImage, c.fullImageSwitch) << "the switch is only reported";
        ASSERT_EQ(receiver_->images.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(receiver_->images[i]);
            EXPECT_EQ(receiver_->images[i]->pixelWidth(), int(c.expected[i].width));
            EXPECT_EQ(receiver_->images[i]->pixelHeight(), int(c.expected[i].height));
        }
        // Only the second photo is reddish: its red is 0xC0, about 0.75, against 0x30, about 0.19,
        // in the others. A value above 0.6 shows that the images arrive in the order of the grid.
        EXPECT_GT(receiver_->images[1]->pixelColor(5, 5).red, 0.6);
        EXPECT_EQ(rootNav_->presentedViewController(), nullptr) << "Send dismisses the picker";
    }
}

// A long press opens the preview, sliding changes its photo, and a tap on it closes it; the
// selection is left alone by all of this.
TEST_F(ImagePickerTest, ThePreviewFollowsASlidingFingerButNotAPressBetweenPhotos) {
    const uint32_t colours[] = {0xFFE02020, 0xFF20E020, 0xFF2020E0, 0xFFE0E020};
    for (int i = 0; i < 4; ++i) addPhoto("Gems", "g" + std::to_string(i) + ".jpg", 60, 40, colours[i]);
    auto albums = openAlbums();
    auto picker = openGrid(*albums, 0);
    ASSERT_TRUE(picker);
    auto preview = picker->ivPreview();
    EXPECT_EQ(preview->alpha(), 0);
    EXPECT_EQ(preview->superview(), albums->navigationController()->view()) << "over the navigation bar";

    // In the 5-point gap between the first two photos: nothing to preview.
    const ui::Point left = centreOf(*picker, 0);
    // The centres lie at x = 41.875 and 120.625, so the middle is 81.25, inside the gap from 78.75
    // to 83.75.
    const ui::Point gap{(left.x + centreOf(*picker, 1).x) / 2, left.y};
    // The second point, one lower, makes the finger move without leaving the gap. This call adds
    // one entry to slid_.
    pressAndSlide(*picker, {gap, {gap.x, gap.y + 1}});
    EXPECT_EQ(preview->alpha(), 0);

    pressAndSlide(*picker, {centreOf(*picker, 0), centreOf(*picker, 1), centreOf(*picker, 2)});
    // Read after the finger has been lifted: the preview stays up until it is tapped itself.
    EXPECT_EQ(preview->alpha(), 1);
    // One entry from the press in the gap and two from this slide. That is why entry 1 belongs to
    // photo 1 and entry 2 to photo 2, and the loop leaves out entry 0.
    ASSERT_EQ(slid_.size(), 3u);
    for (size_t i = 1; i < slid_.size(); ++i) {
        ASSERT_TRUE(slid_[i]) << i;
        // The middle of a 60 x 40 photo, away from its edges.
        const auto shown = slid_[i]->pixelColor(30, 20);
        // The mask drops the alpha byte: 0xFF20E020 becomes 0x20E020.
        const auto wanted = ui::Color::hex(colours[i] & 0xFFFFFF);
        EXPECT_NEAR(shown.red, wanted.red, 0.1) << "the photo under the finger, " << i;
        // Blue is what separates the two photos compared here, 0x20 in the second and 0xE0 in the
        // third; the tolerance allows for the JPEG encoding.
        EXPECT_NEAR(shown.blue, wanted.blue, 0.1) << i;
    }
    EXPECT_TRUE(picker->collectionView()->indexPathsForSelectedItems().empty()) << "a press chooses nothing";

    ASSERT_TRUE(driver_.tap(preview));
    EXPECT_EQ(preview->alpha(), 0);
    // A quick tap is no press: it chooses the photo and shows no preview.
    ASSERT_TRUE(driver_.tap(picker->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(3, 0))));
    EXPECT_EQ(preview->alpha(), 0);
    EXPECT_EQ(picker->collectionView()->indexPathsForSelectedItems(),
              std::vector<ui::IndexPath>{ui::IndexPath::forItem(3, 0)});
    EXPECT_TRUE(picker->btnSend()->isEnabled());
}

TEST_F(ImagePickerTest, TheSandboxDemoAlbumsShowUprightJewellery) {
    // Points the library at the demo pictures; it must be in force before the list is opened and
    // stay so while the photos are read below.
    SettingsOverride settings(std::string(R"({"device.photoLibraryFolder": ")") +
                              kqx::testing::demoDataFolder() + "/photos\"}");
    auto albums = openAlbums();
    const auto rows = rowTexts(*albums);
    // The saved photos count 0 because the demo pictures lie in album folders. As in the other
    // lists, the order is the reverse of the library's.
    EXPECT_EQ(rows, (std::vector<std::string>{"项链 (3)", "耳饰 (3)", "手镯 (3)", "戒指 (4)",
                                              std::string(PhotoLibrary::kAllPhotosTitle) + " (0)"}));
    // The earrings taken on its side show upright like the others: the stone of the left
    // earring where the others have theirs, the cloth around it.
    const auto earrings = PhotoLibrary::assets("耳饰");
    ASSERT_EQ(earrings.size(), 3u);
    // The full-resolution image reports the orientation as stored, whereas PhotoLibrary::image has
    // already turned the picture. The size of 400 x 300 below therefore holds for this photo too.
    EXPECT_EQ(PhotoLibrary::fullResolutionImage(earrings[2]).orientation, 6);
    for (const auto& photo : earrings) {
        SCOPED_TRACE(photo.fileName);
        auto upright = PhotoLibrary::image(photo);
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->pixelWidth(), 400);
        EXPECT_EQ(upright->pixelHeight(), 300);
        // Compares two places of the same picture instead of fixed colours: the three channels
        // together must be at least 0.3 brighter on the stone than on the cloth.
        const auto stone = upright->pixelColor(110, 200);
        const auto cloth = upright->pixelColor(300, 40);
        EXPECT_GT(stone.red + stone.green + stone.blue, cloth.red + cloth.green + cloth.blue + 0.3);
        EXPECT_LT(PhotoLibrary::sizeInBytes(photo), 40'000u) << "kept small";
    }
}

// A photo is read when Send is tapped, so it may have changed on the disk since it was chosen.
TEST_F(ImagePickerTest, APhotoGoneOrBrokenSinceTheGridShowedItIsLeftOutOfWhatIsSent) {
    addPhoto("Trip", "a.jpg", 60, 40);
    const std::string gone = addPhoto("Trip", "b.jpg", 60, 40);
    const std::string broken = addPhoto("Trip", "c.jpg", 60, 40);
    auto albums = openAlbums();
    auto picker = openGrid(*albums, 0);
    ASSERT_TRUE(picker);
    for (int item : {0, 1, 2}) select(*picker, item);
    // Done after the selection and before Send: the grid still holds three chosen items, two of
    // which can no longer be loaded.
    ASSERT_TRUE(base::files::remove(gone));
    // The file exists and even begins with the two bytes that open a JPEG, so the decoding itself
    // has to fail, not the opening of the file.
    ASSERT_TRUE(base::files::writeAtomically(broken, "\xFF\xD8 no longer a picture"));
    ASSERT_TRUE(driver_.tap(picker->btnSend()));
    driver_.settle(1);
    ASSERT_EQ(receiver_->calls, 1);
    // Unreadable photos leave no null entry behind: three were chosen and the list has one image,
    // a.jpg.
    ASSERT_EQ(receiver_->images.size(), 1u);
    ASSERT_TRUE(receiver_->images[0]);
    EXPECT_EQ(receiver_->images[0]->pixelWidth(), 60);
}

}  // namespace
