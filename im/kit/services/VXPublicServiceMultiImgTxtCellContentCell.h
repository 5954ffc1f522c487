#pragma once

#include <string>

#include "im/kit/services/VXPublicServiceArticleRowCell.h"
#include "platform/ui/Geometry.h"

// A further row of a several-article card: the article's title (two lines at most) on the
// left, its small picture on the right, and a separator below unless it is the last row.
// Main thread only.
class VXPublicServiceMultiImgTxtCellContentCell : public VXPublicServiceArticleRowCell {
  public:
    static constexpr const char* kReuseIdentifier = "mpnewscellcontentcell";

    explicit VXPublicServiceMultiImgTxtCellContentCell(ui::Rect frame);
    std::string className() const override { return "VXPublicServiceMultiImgTxtCellContentCell"; }

    // The title's measured width at the row's width, and the row's fixed height of 50.
    static ui::Size getContentCellSize(const VXRichContentItem& article, double width);

    // Whether the row draws its bottom separator; set before the article.
    bool isShowline = false;

  protected:
    void layOutArticle(const VXRichContentItem& article) override;
};
