#pragma once

#include <string>

#include "im/kit/services/VXPublicServiceArticleRowCell.h"

// The first row of a several-article card: the article's large picture with its title laid
// over the picture's bottom edge on a half-transparent black caption. Main thread only.
class VXPublicServiceMultiImgTxtCellHeaderCell : public VXPublicServiceArticleRowCell {
  public:
    static constexpr const char* kReuseIdentifier = "mpnewscellheadercell";

    explicit VXPublicServiceMultiImgTxtCellHeaderCell(ui::Rect frame);
    std::string className() const override { return "VXPublicServiceMultiImgTxtCellHeaderCell"; }

    // The row's height in the card.
    static double getHeaderCellHeight() { return 175; }

  protected:
    void layOutArticle(const VXRichContentItem& article) override;
};
