/*
 * Shows the lead article's picture with a caption that grows upwards from the picture's bottom
 * edge. The constructor sets the picture's frame and the caption's look; layOutArticle then
 * measures the title and takes the caption's width from that frame.
 */
#include "im/kit/services/VXPublicServiceMultiImgTxtCellHeaderCell.h"

#include <algorithm>

#include "im/kit/conversation/VXMessageBaseCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The row as made; the caption is placed against it, on the picture's bottom edge.
constexpr double kArticleHeaderRowHeight = 170;
constexpr double kArticleHeaderPictureHeight = 150;
constexpr double kArticleCaptionMinHeight = 30;

}  // namespace

VXPublicServiceMultiImgTxtCellHeaderCell::VXPublicServiceMultiImgTxtCellHeaderCell(ui::Rect frame)
    : VXPublicServiceArticleRowCell(
          ui::Rect::make(frame.x(), frame.y(), frame.width(), kArticleHeaderRowHeight), kReuseIdentifier) {
    layer().cornerRadius = 4;
    setClipsToBounds(true);
    // The picture spans 10 to 160 in a row made 170 tall.
    headerImageView()->setFrame(ui::Rect::make(10, 10, rowWidth() - 20, kArticleHeaderPictureHeight));
    headerImageView()->layer().cornerRadius = 2;
    headerLabel()->setNumberOfLines(0);
    headerLabel()->setTextColor(ui::Color::white());
    headerLabel()->setBackgroundColor(ui::Color::black());
    // The alpha is set on the label as a whole, not on its background colour alone.
    headerLabel()->setAlpha(0.5);
}

void VXPublicServiceMultiImgTxtCellHeaderCell::layOutArticle(const VXRichContentItem& article) {
    const double measured =
        VXMessageBaseCell::measureText(article.title.value_or(""), ui::Font::subheadline(),
                                       {std::max(0.0, rowWidth() - 20), 2000})
            .height;
    // The upper limit keeps a long title's caption within the picture. A title measured at 40
    // gives a caption from 170 - 40 - 10 = 120 down to 160, the picture's bottom; one measured at
    // 18 is raised to 30.
    const double caption = std::clamp(measured, kArticleCaptionMinHeight, kArticleHeaderPictureHeight);
    headerLabel()->setFrame(ui::Rect::make(10, kArticleHeaderRowHeight - caption - 10,
                                           headerImageView()->frame().width(), caption));
    line()->setFrame(ui::Rect::make(0, kArticleHeaderRowHeight + 2, rowWidth() + 20, 1));
}
