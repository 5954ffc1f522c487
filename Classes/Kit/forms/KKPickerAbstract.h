#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Toolbar;
}

// What a picker of the toolbar family supplies: the view under the toolbar, and what its
// two toolbar buttons do.
class KKPickerAbstractDelegate {
  public:
    virtual ~KKPickerAbstractDelegate() = default;
    virtual std::shared_ptr<ui::View> KKPickerComponentView() = 0;
    virtual void KKPickerCancel() {}
    virtual void KKPickerCommit() {}
};

// The base of the pickers that slide up from the bottom of the application's window: a
// 260-point panel (a toolbar with "取消", the title and "确定", over the subclass's
// component view) on a full-window backdrop that dims while the panel is up. The window's
// view tree holds the picker from initWithTitle until its hide animation ends, so callers
// need keep no reference. Main thread only.
class KKPickerAbstract : public ui::View, public KKPickerAbstractDelegate {
  public:
    static constexpr double kPanelHeight = 260;
    static constexpr double kToolbarHeight = 44;
    static constexpr double kComponentHeight = 216;
    static constexpr double kSlideDuration = 0.3;
    static constexpr double kDimAlpha = 0.2;

    KKPickerAbstract();
    ~KKPickerAbstract() override;
    std::string className() const override { return "KKPickerAbstract"; }

    // Builds the panel on the application's window, still off-screen. Call once, right
    // after making the picker (the subclass's component view is asked for here).
    void initWithTitle(const std::string& title);
    // Slides the panel up and dims the window.
    void show();
    // Slides the panel down, clears the backdrop and takes the picker off the window.
    void hide();
    // From the first hide until the picker is gone: its buttons no longer act.
    bool isHiding() const { return hiding_; }

    std::shared_ptr<ui::View> componentContainerView;
    ui::Rect componentViewShowFrame;
    ui::Rect componentViewHideFrame;
    std::shared_ptr<ui::Toolbar> toolbar() const { return toolbar_; }

    // A subclass that supplies no component view gets none.
    std::shared_ptr<ui::View> KKPickerComponentView() override;
    void KKPickerCancel() override;
    void KKPickerCommit() override;

  protected:
    // The white panel under the toolbar that the string and date pickers put their wheel in.
    std::shared_ptr<ui::View> makeComponentView() const;

  private:
    std::shared_ptr<ui::Toolbar> toolbar_;
    bool hiding_ = false;
};
