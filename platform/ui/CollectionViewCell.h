#pragma once

#include <memory>

#include "platform/ui/CollectionReusableView.h"

namespace ui {

// An item of a collection view: custom content goes into contentView; selected and
// highlighted states show the selected background view when there is one.
class CollectionViewCell : public CollectionReusableView {
  public:
    explicit CollectionViewCell(Rect frame = {});
    std::string className() const override { return "CollectionViewCell"; }

    std::shared_ptr<View> contentView() const;
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    void prepareForReuse() override;
    void layoutSubviews() override;

  private:
    void install() const;
    void updateSelectionViews();
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    mutable bool installed_ = false;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
