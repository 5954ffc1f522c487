#pragma once

#include <memory>
#include <optional>
#include <string>

#include "im/client/VXRichContentItem.h"
#include "im/kit/services/VXPublicServiceMessageCellDelegate.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class TapGestureRecognizer;
}  // namespace ui

// What both rows of a several-article card share: the article shown, its picture, its title
// label, the separator and the delegate. A tap on a row whose article has an address reports
// it, without a model. Made with the inner table's frame, so that the row knows its width
// before the table lays it out. Main thread only.
class VXPublicServiceArticleRowCell : public ui::TableViewCell {
  public:
    VXPublicServiceArticleRowCell(ui::Rect frame, std::string reuseIdentifier);
    std::string className() const override { return "VXPublicServiceArticleRowCell"; }

    void setPublicServiceDelegate(std::weak_ptr<VXPublicServiceMessageCellDelegate> delegate) {
        publicServiceDelegate_ = std::move(delegate);
    }
    // Shows the article: its picture loads, the row lays itself out.
    void setRichContent(const VXRichContentItem& article);
    [[nodiscard]] const std::optional<VXRichContentItem>& richContent() const { return richContent_; }

    [[nodiscard]] const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& headerLabel() const { return headerLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& line() const { return line_; }

  protected:
    // Lays the row out for the article just set.
    virtual void layOutArticle(const VXRichContentItem& article) = 0;
    // The row's width as made (the inner table's).
    [[nodiscard]] double rowWidth() const { return rowWidth_; }

  private:
    void tapped();

    std::weak_ptr<VXPublicServiceMessageCellDelegate> publicServiceDelegate_;
    std::optional<VXRichContentItem> richContent_;
    std::shared_ptr<ui::ImageView> headerImageView_;
    std::shared_ptr<ui::Label> headerLabel_;
    std::shared_ptr<ui::View> line_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    double rowWidth_;
};
