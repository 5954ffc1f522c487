#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Label;

// A section's header or footer: a content view and a text label (the section title when the
// table makes the view itself).
class TableViewHeaderFooterView : public View {
  public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
    std::string className() const override { return "TableViewHeaderFooterView"; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<View> contentView() const;
    std::shared_ptr<Label> textLabel() const;
    virtual void prepareForReuse() {}
    void layoutSubviews() override;

  private:
    void install() const;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    mutable bool installed_ = false;
};

}  // namespace ui
