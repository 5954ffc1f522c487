/*
 * Stacks the parts of a status from top to bottom, each starting at the lower edge of the one
 * before, so the steps of layOut must keep their order. Rectangles inside the repost box and the
 * repost and like strip are relative to those containers, the others to the cell.
 */
#include "Classes/Community/KQStatusFrameBase.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>

#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQStatusPhotoGrid.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace {

ui::Size measuredStatusText(const ui::AttributedString& text, double width) {
    // The practically unlimited height lets the text wrap at width and report its full height.
    return ui::boundingSize(text, {width, FLT_MAX}, ui::StringDrawingUsesLineFragmentOrigin);
}

std::string statusRowHeightText(double height) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", height);
    return text;
}

}  // namespace

double KQStatusFrameBase::commentRowHeight(size_t index) const {
    // An index past the measured comments gives 0 instead of reading outside the list.
    if (index >= commentCellHeighArr.size()) return 0;
    return double(std::strtof(commentCellHeighArr[index].c_str(), nullptr));
}

void KQStatusFrameBase::layOut(std::shared_ptr<KQStatusModel> status, const Policy& policy) {
    status_ = std::move(status);
    if (!status_) return;
    const KQStatusModel& s = *status_;
    const double W = ui::Screen::main().bounds().width();
    // Text width left beside the 52-point icon column and the margins: 306 on a screen 375 wide.
    const double E = W - 52 - 12 - 5;

    headerViewF = ui::Rect::make(0, 0, W, 48);
    const ui::Size text = measuredStatusText(s.attributedText, E);
    contentTextViewF = ui::Rect::make(57, headerViewF.maxY() + 5, text.width, text.height);
    double bottom = contentTextViewF.maxY();
    if (!s.DynamicPic.empty()) {
        const ui::Size grid = KQStatusPhotoGrid::sizeWithCount(s.DynamicPic.size());
        photosViewF = ui::Rect::make(57, contentTextViewF.maxY() + 5, grid.width, grid.height);
        bottom = photosViewF.maxY();
    }
    originalViewF = ui::Rect::make(0, 0, W, bottom + 5);

    double toolbarTop = originalViewF.maxY();
    if (!s.retweetedAttributedText.empty()) {
        const ui::Size retweet = measuredStatusText(s.retweetedAttributedText, E);
        retweetContentTextViewF = ui::Rect::make(5, 5, retweet.width, retweet.height);
        double inner = retweetContentTextViewF.maxY();
        if (!s.ForwardingDynamicPic.empty()) {
            const ui::Size grid = KQStatusPhotoGrid::sizeWithCount(s.ForwardingDynamicPic.size());
            retweetPhotosViewF =
                ui::Rect::make(5, retweetContentTextViewF.maxY() + 5, grid.width, grid.height);
            inner = retweetPhotosViewF.maxY();
        }
        // inner is relative to the box: a repost text 40 high without photos ends at 45, making
        // the box 52 high.
        retweetViewF = ui::Rect::make(57, originalViewF.maxY(), E + 2, inner + 7);
        toolbarTop = retweetViewF.maxY();
    }
    toolbarF = ui::Rect::make(0, toolbarTop, W, 35);

    auto lineFrame = [&](const std::optional<ui::AttributedString>& line, double y) {
        if (!line || line->empty()) return ui::Rect::make(0, y, 0, 0);
        const ui::Size size = measuredStatusText(*line, W);
        const double height = size.height < 25 ? 25 : size.height + policy.tallLineExtra;
        return ui::Rect::make(0, y, size.width < W ? W : size.width, height);
    };
    zhuanfaF = lineFrame(s.zhuanfaAttributedText, 0);
    zanF = lineFrame(s.zanAttributedText, zhuanfaF.maxY());
    zhuanZanF = ui::Rect::make(0, toolbarF.maxY() + 8, W, zanF.maxY());

    if (!s.commentReply.empty()) {
        commentIconF = ui::Rect::make(0, zhuanZanF.maxY(), 52, 25);
        // Heights are found by comment index, so those of the earlier status must go first.
        commentCellHeighArr.clear();
        double sum = 0;
        for (const auto& comment : s.commentReply) {
            const double height = measuredStatusText(comment, E - policy.commentNarrowing).height + 5;
            commentCellHeighArr.push_back(statusRowHeightText(height));
            sum += height;
        }
        // The table is as tall as all its rows together, so every comment fits without scrolling
        // inside the cell.
        commentTableViewF = ui::Rect::make(policy.commentTableX, zhuanZanF.maxY() + 5, E, sum);
    } else {
        commentIconF = ui::Rect::make(0, zhuanZanF.maxY(), 0, 0);
        commentTableViewF = ui::Rect::make(0, zhuanZanF.maxY() + 5, 0, 0);
    }
}
