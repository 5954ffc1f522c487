// The tour's input steps in the demo seeker's chat with the demo company: the input bar with
// two lines and in voice mode, the recording overlay near its limit, the emoji board on both
// pages, the plugin board, the photo picker (albums, a grid, photos chosen, the alert at the
// tenth, a photo previewed under the finger) and the image preview of a picture message,
// pinched and saved to the photo library. The bar's buttons and the plugin items bring each up.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/Tour.h"
#include "im/client/VXImageMessage.h"
#include "im/kit/conversation/VXAlbumListViewController.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXEmojiBoardView.h"
#include "im/kit/conversation/VXEmojiPageControl.h"
#include "im/kit/conversation/VXImageMessageCell.h"
#include "im/kit/conversation/VXImagePickerViewController.h"
#include "im/kit/conversation/VXImagePreviewController.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXPluginBoardView.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/conversation/VXVoiceCaptureControl.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace kqx::app {

namespace {

// A question that wraps onto a second line of the input bar.
constexpr const char* kTwoLineText = "您好，我对贵公司的珠宝设计师职位很感兴趣";
// Where the recording overlay is pictured: 8 seconds before the 60-second limit.
constexpr double kRecordedSeconds = 52;

// The cell of the conversation's newest picture message, scrolled into view.
std::shared_ptr<VXImageMessageCell> newestImageCell(VXConversationViewController& screen) {
    auto list = screen.conversationMessageCollectionView();
    const auto& rows = screen.conversationDataRepository();
    for (size_t row = rows.size(); row-- > 0;) {
        if (!std::dynamic_pointer_cast<VXImageMessage>(rows[row]->content)) continue;
        const auto path = ui::IndexPath::forItem(static_cast<int>(row), 0);
        list->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
        list->layoutIfNeeded();
        return std::dynamic_pointer_cast<VXImageMessageCell>(list->cellForItemAtIndexPath(path));
    }
    return nullptr;
}

}  // namespace

// The demo albums, copied into the photo library's folder inside the app's home: each album
// as a folder, and every picture in the library's own folder as a camera roll holds them.
bool Tour::fillPhotoLibrary() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path source = KQX_DEMO_PHOTOS_DIR;
    const fs::path library = device::PhotoLibrary::folder();
    fs::create_directories(library, ec);
    int copied = 0;
    for (const auto& album : fs::directory_iterator(source, ec)) {
        if (!album.is_directory()) continue;
        fs::create_directories(library / album.path().filename(), ec);
        for (const auto& photo : fs::directory_iterator(album.path(), ec)) {
            if (!photo.is_regular_file()) continue;
            fs::copy_file(photo.path(), library / album.path().filename() / photo.path().filename(),
                          fs::copy_options::overwrite_existing, ec);
            if (ec) return false;
            fs::copy_file(photo.path(), library / photo.path().filename(),
                          fs::copy_options::overwrite_existing, ec);
            if (ec) return false;
            ++copied;
        }
    }
    return copied > 0;
}

void Tour::conversationInputSteps() {
    std::shared_ptr<ui::NavigationController> chat;
    std::shared_ptr<VXConversationViewController> screen;
    std::optional<int> heldFinger;
    std::shared_ptr<VXAlbumListViewController> albums;
    std::shared_ptr<VXImagePickerViewController> picker;
    std::shared_ptr<VXImagePreviewController> preview;
    auto bar = [&] { return screen->chatSessionInputBarControl(); };

    step("seeker-input-two-lines", [&] {
        screen = pushCompanyConversation(chat);
        if (!screen || !driver_.tap(bar()->inputTextView()) || !driver_.typeText(kTwoLineText)) return false;
        // A tap beside the messages: the bar collapses to the bottom edge and the keyboard goes.
        if (!driver_.tapBlank(screen->conversationMessageCollectionView()))
            return why("no blank spot of the list took a tap");
        driver_.settle(0.5);
        return bar()->frame().height() == 69 && bar()->frame().maxY() == screen->view()->bounds().height();
    });
    step("seeker-input-voice-mode", [&] {
        if (!screen || !driver_.tap(bar()->switchButton())) return false;
        return !bar()->recordButton()->isHidden() && bar()->inputTextView()->isHidden() &&
               bar()->inputTextView()->text() == kTwoLineText;
    });
    step("seeker-voice-capture", [&] {
        if (!screen) return false;
        // The finger holds the record button while the overlay counts towards the limit.
        heldFinger = driver_.pressAt(windowCentre(*bar()->recordButton()));
        if (!heldFinger) return false;
        driver_.settle(kRecordedSeconds);
        auto overlay = screen->voiceCaptureControl();
        return overlay && overlay->superview() && !overlay->escapeTimeLabel()->isHidden() &&
               overlay->escapeTimeLabel()->text() == "8";
    });
    step("seeker-emoji-board", [&] {
        // Slid off the button and let go: the recording is cancelled.
        if (heldFinger) {
            driver_.slideTo(*heldFinger, {20, 100});
            driver_.lift(*heldFinger);
        }
        heldFinger.reset();
        driver_.settle(0.5);
        // The emoji button leaves voice mode; the board comes up under the bar.
        if (!screen || !driver_.tap(bar()->emojiButton())) return false;
        driver_.settle(0.5);
        auto board = screen->emojiBoardView();
        return bar()->recordButton()->isHidden() && !board->isHidden() &&
               screen->currentBottomBarStatus() == 3 &&
               board->frame().maxY() == screen->view()->bounds().height() &&
               bar()->frame().maxY() == board->frame().minY() && !screen->voiceCaptureControl()->superview();
    });
    step("seeker-emoji-board-page-2", [&] {
        if (!screen) return false;
        auto board = screen->emojiBoardView();
        auto pages = board->emojiBackgroundView();
        const double width = pages->bounds().width();
        driver_.swipe(pages, ui::testing::Direction::Left);
        driver_.settle(1);
        if (pages->contentOffset().x < width - 1) {
            // A drag too short to turn the page: lay the page on as a finished flick would.
            pages->setContentOffset({width, 0}, true);
            driver_.settle(1);
            board->scrollViewDidEndDecelerating(*pages);
        }
        return board->pageControl()->currentPage() == 1;
    });
    step("seeker-plugin-board", [&] {
        if (!screen || !driver_.tap(bar()->additionalButton())) return false;
        driver_.settle(0.5);
        auto board = screen->pluginBoardView();
        return !board->isHidden() && screen->emojiBoardView()->isHidden() && board->allItems().size() == 4 &&
               bar()->frame().maxY() == board->frame().minY();
    });
    step("seeker-album-list", [&] {
        if (!screen || !fillPhotoLibrary()) return false;
        // The album item: every group of the library, newest on top, in a navigation of its own.
        if (!driver_.tapText(VXKitLocalizedString("Album"))) return false;
        driver_.settle(1);
        auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(chat->presentedViewController());
        albums =
            navigation
                ? std::dynamic_pointer_cast<VXAlbumListViewController>(navigation->viewControllers().front())
                : nullptr;
        return albums && albums->libraryList.size() >= 4;
    });
    step("seeker-album-grid", [&] {
        if (!albums || !driver_.tapText(std::string(device::PhotoLibrary::kAllPhotosTitle) + " (13)"))
            return false;
        driver_.settle(1);
        picker = std::dynamic_pointer_cast<VXImagePickerViewController>(
            albums->navigationController()->topViewController());
        return picker && picker->photos.size() == 13;
    });
    step("seeker-album-three-selected", [&] {
        if (!picker) return false;
        for (int item : {9, 8, 7}) {
            if (!driver_.selectItem(picker->collectionView(), 0, item)) return false;
        }
        driver_.settle();
        return picker->collectionView()->indexPathsForSelectedItems().size() == 3 &&
               picker->btnSend()->isEnabled();
    });
    step("seeker-album-max-alert", [&] {
        if (!picker) return false;
        for (int item = 6; item >= 0; --item) driver_.selectItem(picker->collectionView(), 0, item);
        driver_.settle();
        return picker->collectionView()->indexPathsForSelectedItems().size() == 9 &&
               driver_.topmostAlertView() != nullptr;
    });
    step("seeker-album-preview", [&] {
        if (!picker || !driver_.pressAlertButton(VXKitLocalizedString("OK"))) return false;
        driver_.settle();
        // A finger held on a photo and slid to the next: the preview follows it.
        auto grid = picker->collectionView();
        auto centre = [&](int item) {
            const auto attributes = grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
            return grid->convertPointToView({attributes->frame.midX(), attributes->frame.midY()}, nullptr);
        };
        auto finger = driver_.pressAt(centre(4), VXImagePickerViewController::kPreviewPressSeconds + 0.05);
        if (!finger || !driver_.slideTo(*finger, centre(5)) || !driver_.lift(*finger)) return false;
        return picker->ivPreview()->alpha() == 1 && picker->ivPreview()->image() != nullptr;
    });
    step("seeker-image-preview", [&] {
        if (!screen) return false;
        chat->dismissViewControllerAnimated(false);
        driver_.settle(1);
        picker.reset();
        albums.reset();
        // The plugin board put away by a tap beside the messages.
        if (!driver_.tapBlank(screen->conversationMessageCollectionView()))
            return why("no blank spot of the list took a tap");
        driver_.settle(0.5);
        auto cell = newestImageCell(*screen);
        if (!cell || !driver_.tap(cell->pictureView())) return false;
        driver_.settle(1);
        auto shown = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        preview =
            shown ? std::dynamic_pointer_cast<VXImagePreviewController>(shown->topViewController()) : nullptr;
        return preview && waitFor([&] { return preview->imageView() && preview->imageView()->image(); }) &&
               preview->imageView()->image()->pixelWidth() >= 1000;
    });
    step("seeker-image-preview-zoomed", [&] {
        if (!preview || !driver_.pinch(preview->scrollView(), 3)) return false;
        driver_.settle(0.5);
        return preview->scrollView()->zoomScale() > 2;
    });
    step("seeker-image-saved", [&] {
        const size_t before = device::PhotoLibrary::assets(device::PhotoLibrary::kSavedPhotosAlbum).size();
        if (!preview || !driver_.tapText(VXKitLocalizedString("Save"))) return false;
        driver_.settle(0.5);
        return device::PhotoLibrary::assets(device::PhotoLibrary::kSavedPhotosAlbum).size() == before + 1 &&
               driver_.topmostAlertView() != nullptr;
    });

    // The chat tab back at its root for the steps that follow, whatever happened above.
    if (heldFinger) {
        driver_.slideTo(*heldFinger, {20, 100});
        driver_.lift(*heldFinger);
    }
    if (driver_.topmostAlertView()) driver_.pressAlertButton(VXKitLocalizedString("OK"));
    if (screen && screen->presentedViewController()) screen->dismissViewControllerAnimated(false);
    if (chat && chat->presentedViewController()) chat->dismissViewControllerAnimated(false);
    if (chat) chat->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
