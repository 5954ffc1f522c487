/*
 * Fills one reusable cell from a layout record and also serves as data source for the comment
 * table embedded in it. setStatusFrame keeps the record and has the base class place the parts;
 * shownFrame hands that base the same record, and each comment row is filled from the status
 * behind it.
 */
#include "Classes/Community/KQStatusDetailCell.h"

#include "Classes/Community/KQDetailCommentCell.h"
#include "Classes/Community/KQStatusDetailFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "platform/ui/TableView.h"

KQStatusDetailCell::KQStatusDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : KQStatusCellParts(style, std::move(reuseIdentifier)) {}

std::shared_ptr<KQStatusDetailCell> KQStatusDetailCell::cellWithTableView(ui::TableView& table) {
    auto cell = std::dynamic_pointer_cast<KQStatusDetailCell>(
        table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    return cell ? cell
                : std::make_shared<KQStatusDetailCell>(ui::TableViewCellStyle::Subtitle, kReuseIdentifier);
}

const KQStatusFrameBase* KQStatusDetailCell::shownFrame() const {
    return statusFrame_.get();
}

void KQStatusDetailCell::setStatusFrame(std::shared_ptr<KQStatusDetailFrame> statusFrame) {
    // Stored before showParts runs, so shownFrame already answers with the new record if the
    // comment table asks for rows meanwhile.
    statusFrame_ = std::move(statusFrame);
    if (statusFrame_ && statusFrame_->status()) showParts(*statusFrame_);
}

std::shared_ptr<ui::TableViewCell> KQStatusDetailCell::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQDetailCommentCell>(
        table.dequeueReusableCellWithIdentifier(KQDetailCommentCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<KQDetailCommentCell>();
    auto status = shownStatus();
    const size_t row = size_t(indexPath.row);
    // The sign is tested on the original index because row is unsigned. With three comments and
    // two records, row 2 gets its text and an empty time.
    if (status && indexPath.row >= 0 && row < status->commentReply.size()) {
        cell->setAStr(status->commentReply[row]);
        // The two lists run parallel; a comment shown without its record shows no time.
        cell->setTime(row < status->TOPReviewList.size() ? status->TOPReviewList[row].CreateDateTime
                                                         : std::string());
    }
    return cell;
}
