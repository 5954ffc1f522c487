/*
 * Feeds the pull-to-refresh frames to the platform header's image view: a repeating animation
 * while refreshing, a single still frame while the user drags. The constructor stores the same
 * frames for three states through setImages. The overrides let the platform header act first and
 * then call showFrames, which therefore works from the state just reached.
 */
#include "Classes/Kit/lists/KQHeaderRefresh.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace {

// An image that does not load is skipped, so the result can hold fewer than three frames or none;
// the code below copes with an empty list.
KQHeaderRefresh::Images refreshFrames() {
    KQHeaderRefresh::Images images;
    for (int i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "refresh_gif_0%d", i);
        if (auto image = ui::Image::named(name)) images.push_back(std::move(image));
    }
    return images;
}

}  // namespace

KQHeaderRefresh::KQHeaderRefresh(Action action) : RefreshHeader(std::move(action)) {
    const Images frames = refreshFrames();
    setImages(frames, ui::RefreshState::Idle);
    setImages(frames, ui::RefreshState::Pulling);
    setImages(frames, ui::RefreshState::Refreshing);
}

std::shared_ptr<KQHeaderRefresh> KQHeaderRefresh::make(Action action) {
    return std::make_shared<KQHeaderRefresh>(std::move(action));
}

void KQHeaderRefresh::setImages(Images images, ui::RefreshState state) {
    // The first frame is what the platform shows while nothing moves.
    setImage(images.empty() ? nullptr : images.front(), state);
    // The move has to come after front() was read above and before showFrames, which reads the
    // stored list.
    stateImages_[state] = std::move(images);
    showFrames();
}

const KQHeaderRefresh::Images& KQHeaderRefresh::imagesForState(ui::RefreshState state) const {
    static const Images none;
    auto it = stateImages_.find(state);
    return it == stateImages_.end() ? none : it->second;
}

void KQHeaderRefresh::showFrames() {
    auto view = stateImageView();
    const Images& images = imagesForState(state());
    if (state() == ui::RefreshState::Refreshing && !images.empty()) {
        // Scrolling calls this repeatedly, and without this check a running cycle would be started
        // over each time.
        if (view->isAnimating() && view->animationImages == images) return;
        view->animationImages = images;
        view->animationDuration = kFrameDuration * double(images.size());
        view->startAnimating();
        return;
    }
    view->stopAnimating();
    view->animationImages.clear();
}

void KQHeaderRefresh::beginRefreshing() {
    RefreshHeader::beginRefreshing();
    showFrames();
}

void KQHeaderRefresh::endRefreshing() {
    RefreshHeader::endRefreshing();
    showFrames();
}

void KQHeaderRefresh::detach() {
    RefreshHeader::detach();
    showFrames();
}

void KQHeaderRefresh::scrollViewDidScroll(ui::ScrollView& scrollView) {
    RefreshHeader::scrollViewDidScroll(scrollView);
    showFrames();
    if (isRefreshing() || !scrollView.isDragging()) return;
    const Images& images = imagesForState(state());
    if (images.empty()) return;
    // The frame follows how far the header has been pulled into view.
    const double pulled = -(scrollView.contentOffset().y + scrollView.contentInset().top);
    const double fraction = std::clamp(pulled / height(), 0.0, 1.0);
    // With three frames, a pull of half the header's height gives 0.5 * 3 = 1.5, so index 1; a
    // full pull gives 3, which the minimum brings back to 2. The empty check above keeps size() -
    // 1 from wrapping.
    const size_t index = std::min(images.size() - 1, size_t(fraction * double(images.size())));
    stateImageView()->setImage(images[index]);
}
