/*
 * Places one further article's title, thumbnail and separator. The constructor fixes what does not
 * depend on the article, the thumbnail's frame included, and layOutArticle does the rest, reading
 * that frame and isShowline.
 */
#include "im/kit/services/VXPublicServiceMultiImgTxtCellContentCell.h"

#include <algorithm>

#include "im/kit/conversation/VXMessageBaseCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The title's height, not the table row's, which the card sets to 60.
constexpr double kArticleContentRowHeight = 50;
constexpr double kArticleThumbnailSide = 50;

}  // namespace

VXPublicServiceMultiImgTxtCellContentCell::VXPublicServiceMultiImgTxtCellContentCell(ui::Rect frame)
    : VXPublicServiceArticleRowCell(ui::Rect::make(frame.x(), frame.y(), frame.width(), 150),
                                    kReuseIdentifier) {
    // 60 is the 50-wide picture plus a gap of 10 at the right edge.
    headerImageView()->setFrame(
        ui::Rect::make(rowWidth() - 60, 5, kArticleThumbnailSide, kArticleThumbnailSide));
    headerImageView()->layer().cornerRadius = 4;
    headerLabel()->setNumberOfLines(2);
}

ui::Size VXPublicServiceMultiImgTxtCellContentCell::getContentCellSize(const VXRichContentItem& article,
                                                                       double width) {
    // 70 is the left margin of 10 plus the picture's 60. In a row 327 wide the title gets at most
    // 257 and ends at 267, where the picture begins.
    const double measured =
        VXMessageBaseCell::measureText(article.title.value_or(""), ui::Font::subheadline(),
                                       {std::max(0.0, width - 70), 2000})
            .width;
    return {measured, kArticleContentRowHeight};
}

void VXPublicServiceMultiImgTxtCellContentCell::layOutArticle(const VXRichContentItem& article) {
    const ui::Size size = getContentCellSize(article, rowWidth());
    headerLabel()->setFrame(ui::Rect::make(10, 3, size.width, size.height));
    setFrame(ui::Rect::make(frame().x(), frame().y(), frame().width(), 70));
    line()->setHidden(!isShowline);
    if (isShowline) {
        // At 50 + 10 = 60, the height the card gives this row, so the line falls where the next
        // row starts.
        line()->setFrame(ui::Rect::make(0, headerImageView()->frame().height() + 10, rowWidth() + 20, 1));
    }
}
