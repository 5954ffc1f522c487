/*
 * Shows the title and image of the current state and manages the tie to a scroll view. attach
 * stores a weak reference, inserts the component as the rearmost subview and starts observing;
 * detach undoes this and gives back the inset. Subclasses decide when to change state, run the
 * action and claim inset.
 */
#include "platform/ui/RefreshComponent.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

RefreshComponent::RefreshComponent(Action action, double height)
    : View(Rect::make(0, 0, 0, height)), action_(std::move(action)), height_(height) {
    setAutoresizingMask(AutoresizingFlexibleWidth);
    stateLabel_ = std::make_shared<Label>();
    stateLabel_->setFont(Font::boldSystemFont(14));
    stateLabel_->setTextColor(Color::rgb255(90, 90, 90));
    stateLabel_->setTextAlignment(TextAlignment::Center);
    stateImageView_ = std::make_shared<ImageView>();
    stateImageView_->setContentMode(ContentMode::Center);
}

RefreshComponent::~RefreshComponent() = default;

std::shared_ptr<ScrollView> RefreshComponent::scrollView() const {
    return scrollView_.lock();
}

void RefreshComponent::setTitle(std::string title, RefreshState state) {
    titles_[state] = std::move(title);
    refreshAppearance();
}

std::string RefreshComponent::titleForState(RefreshState state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? std::string() : it->second;
}

void RefreshComponent::setImage(std::shared_ptr<const Image> image, RefreshState state) {
    images_[state] = std::move(image);
    refreshAppearance();
}

std::shared_ptr<const Image> RefreshComponent::imageForState(RefreshState state) const {
    auto it = images_.find(state);
    return it == images_.end() ? nullptr : it->second;
}

void RefreshComponent::refreshAppearance() {
    // Titles set in a subclass constructor arrive before a shared_ptr owns this object, while
    // weak_from_this is still expired. The subviews are then added by a later call, at the latest
    // from attach.
    if (!stateLabel_->superview() && !weak_from_this().expired()) {
        addSubview(stateImageView_);
        addSubview(stateLabel_);
    }
    stateLabel_->setText(titleForState(state_));
    stateImageView_->setImage(imageForState(state_));
    setNeedsLayout();
    layoutIfNeeded();
}

void RefreshComponent::layoutSubviews() {
    const Rect b = bounds();
    stateLabel_->setFrame(b);
    const auto image = stateImageView_->image();
    const Size s = image ? image->size() : Size{};
    // The image's right edge lies 90 points left of the centre whatever its width: in a width of
    // 320, a 20-point image spans 50 to 70.
    stateImageView_->setFrame(
        Rect::make(b.midX() - 90 - s.width, b.midY() - s.height / 2, s.width, s.height));
}

void RefreshComponent::setState(RefreshState state) {
    if (state == state_) return;
    state_ = state;
    refreshAppearance();
}

void RefreshComponent::runAction() {
    auto keep = shared_from_this();  // the action may detach this component
    // Running a copy lets the action replace itself through setRefreshingAction while it is
    // executing.
    if (auto action = action_) action();
}

void RefreshComponent::adjustInset(double top, double bottom) {
    auto sv = scrollView();
    if (!sv) {
        insetTopAdded_ = insetBottomAdded_ = 0;
        return;
    }
    EdgeInsets inset = sv->contentInset();
    // Only the difference from the last claim is applied, so inset set by others survives. A
    // bottom of 10 becomes 54 on claiming 44, and 10 again on claiming 0.
    inset.top += top - insetTopAdded_;
    inset.bottom += bottom - insetBottomAdded_;
    // Recorded before setContentInset, which can call back into this component; a nested call then
    // starts from the new amounts.
    insetTopAdded_ = top;
    insetBottomAdded_ = bottom;
    sv->setContentInset(inset);
}

void RefreshComponent::attach(ScrollView& scrollView) {
    scrollView_ = std::static_pointer_cast<ScrollView>(scrollView.shared_from_this());
    refreshAppearance();
    scrollView.insertSubview(shared_from_this(), 0);
    scrollView.addScrollObserver(std::dynamic_pointer_cast<ScrollViewObserver>(shared_from_this()));
}

void RefreshComponent::detach() {
    // Leaving the superview may release the last other reference, and scrollView_ is still reset
    // after that.
    auto keep = shared_from_this();
    if (auto sv = scrollView()) sv->removeScrollObserver(this);  // before the inset moves and calls back
    // This needs scrollView_, so it comes before the reset.
    adjustInset(0, 0);
    removeFromSuperview();
    scrollView_.reset();
}

}  // namespace ui
