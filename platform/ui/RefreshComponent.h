#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"

namespace ui {

class Image;
class ImageView;
class Label;

enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };

// What the pull-to-refresh header and the load-more footer share: a state with a title and
// an image per state, an action, and the scroll view they ride on (set through
// ScrollView::setRefreshHeader / setRefreshFooter).
class RefreshComponent : public View, public ScrollViewObserver {
  public:
    using Action = std::function<void()>;

    explicit RefreshComponent(Action action, double height);
    ~RefreshComponent() override;

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    void setRefreshingAction(Action action) { action_ = std::move(action); }

    void setTitle(std::string title, RefreshState state);
    std::string titleForState(RefreshState state) const;
    void setImage(std::shared_ptr<const Image> image, RefreshState state);
    std::shared_ptr<const Image> imageForState(RefreshState state) const;
    std::shared_ptr<Label> stateLabel() const { return stateLabel_; }
    std::shared_ptr<ImageView> stateImageView() const { return stateImageView_; }
    double height() const { return height_; }

    virtual void beginRefreshing() = 0;
    virtual void endRefreshing() = 0;

    std::shared_ptr<ScrollView> scrollView() const;
    // The scroll view's side of attaching and detaching.
    virtual void attach(ScrollView& scrollView);
    virtual void detach();

    void layoutSubviews() override;

  protected:
    void setState(RefreshState state);
    void runAction();
    // The part of the scroll view's inset this component added, so that it takes back
    // exactly that.
    void adjustInset(double top, double bottom);
    double insetTopAdded_ = 0;
    double insetBottomAdded_ = 0;

  private:
    void refreshAppearance();

    Action action_;
    double height_;
    RefreshState state_ = RefreshState::Idle;
    std::map<RefreshState, std::string> titles_;
    std::map<RefreshState, std::shared_ptr<const Image>> images_;
    std::shared_ptr<Label> stateLabel_;
    std::shared_ptr<ImageView> stateImageView_;
    std::weak_ptr<ScrollView> scrollView_;
};

}  // namespace ui
