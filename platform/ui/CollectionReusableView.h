#pragma once

#include <string>

#include "platform/ui/View.h"

namespace ui {

struct CollectionViewLayoutAttributes;

// A view a collection view places by layout attributes and reuses by identifier (cells,
// section headers and footers).
class CollectionReusableView : public View {
  public:
    using View::View;
    std::string className() const override { return "CollectionReusableView"; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    virtual void prepareForReuse() {}
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes);

  private:
    std::string reuseIdentifier_;
};

}  // namespace ui
