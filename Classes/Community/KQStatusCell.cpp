#include "Classes/Community/KQStatusCell.h"

#include "Classes/Community/KQCommentCell.h"
#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

KQStatusCell::KQStatusCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : KQStatusCellParts(style, std::move(reuseIdentifier)) {
    auto showAll = std::make_shared<ui::Button>();
    showAll->setAccessibilityLabel("showAllBtn");
    showAll->titleLabel()->setFont(ui::Font::systemFont(13));
    showAll->titleLabel()->setTextAlignment(ui::TextAlignment::Left);
    showAll->setTitleColor(KQStatusModel::mentionColor());
    contentView()->addSubview(showAll);
    showAllBtn = showAll;
    auto gap = std::make_shared<ui::Label>();
    gap->setBackgroundColor(ui::Color::groupTableViewBackground());
    contentView()->addSubview(gap);
    seperateLabel = gap;
}

std::shared_ptr<KQStatusCell> KQStatusCell::cellWithTableView(ui::TableView& table) {
    auto cell =
        std::dynamic_pointer_cast<KQStatusCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    return cell ? cell : std::make_shared<KQStatusCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
}

const KQStatusFrameBase* KQStatusCell::shownFrame() const {
    return statusFrame_.get();
}

void KQStatusCell::setStatusFrame(std::shared_ptr<KQStatusFrame> statusFrame) {
    statusFrame_ = std::move(statusFrame);
    if (!statusFrame_ || !statusFrame_->status()) return;
    showParts(*statusFrame_);
    const auto& status = *statusFrame_->status();
    if (auto button = showAllBtn.lock()) {
        button->setHidden(status.ReviewCount < kShowAllFrom);
        if (status.ReviewCount >= kShowAllFrom)
            button->setTitle("查看全部" + std::to_string(status.ReviewCount) + "条评论");
        button->setFrame(statusFrame_->showAllBtnF);
    }
    if (auto gap = seperateLabel.lock()) gap->setFrame(statusFrame_->seperateF);
}

std::shared_ptr<ui::TableViewCell> KQStatusCell::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQCommentCell>(
        table.dequeueReusableCellWithIdentifier(KQCommentCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<KQCommentCell>();
    auto status = shownStatus();
    if (status && indexPath.row >= 0 && size_t(indexPath.row) < status->commentReply.size())
        cell->setAStr(status->commentReply[size_t(indexPath.row)]);
    return cell;
}
