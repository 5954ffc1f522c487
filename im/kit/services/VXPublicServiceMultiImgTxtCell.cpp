/*
 * Builds a message cell holding several articles as a non-scrolling table laid over the card.
 * setDataModel drives it: it casts the model's content, sizes the card with getCellHeight, then
 * makes a table whose data source and delegate are this cell, so reloadData comes back here for
 * counts, rows and heights. Those callbacks read content_, which therefore has to be set before
 * the reload. Content of another type leaves content_ null, giving a table of no height and no
 * rows.
 */
#include "im/kit/services/VXPublicServiceMultiImgTxtCell.h"

#include <algorithm>

#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "im/kit/services/VXPublicServiceMultiImgTxtCellContentCell.h"
#include "im/kit/services/VXPublicServiceMultiImgTxtCellHeaderCell.h"
#include "platform/ui/TableView.h"

namespace {

// Each further article's row (its fixed 50 and 10 of gap) and its share of the card.
constexpr double kArticlesRowHeight = 60;
// Five more than the row itself. Three articles give a card of 175 + 2 * 65 = 305 and a table of
// 300, while the rows take 175 + 2 * 60 = 295.
constexpr double kArticlesRowShare = 65;

}  // namespace

VXPublicServiceMultiImgTxtCell::VXPublicServiceMultiImgTxtCell(ui::Rect frame)
    : VXPublicServiceArticleCell(frame) {}

double VXPublicServiceMultiImgTxtCell::getCellHeight(const VXPublicServiceMultiRichContentMessage& content,
                                                     double) {
    // Has to precede the subtraction: size() is unsigned, so size() - 1 on an empty list would
    // wrap to a huge count.
    if (content.richConents.empty()) return 0;
    return VXPublicServiceMultiImgTxtCellHeaderCell::getHeaderCellHeight() +
           kArticlesRowShare * static_cast<double>(content.richConents.size() - 1);
}

void VXPublicServiceMultiImgTxtCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXPublicServiceArticleCell::setDataModel(model);
    // tableView_ is overwritten below, so the old table must leave the view tree first or it would
    // stay under the new one.
    if (tableView_) tableView_->removeFromSuperview();
    content_ =
        model ? std::dynamic_pointer_cast<VXPublicServiceMultiRichContentMessage>(model->content) : nullptr;
    const double width = std::max(0.0, frame().width() - 48);
    // No articles would give 0 - 5, hence the clamp to zero.
    const double height = std::max(0.0, content_ ? getCellHeight(*content_, frame().width()) - 5 : 0);
    container()->setFrame(ui::Rect::make(24, 5, width, height));

    tableView_ =
        std::make_shared<ui::TableView>(ui::Rect::make(24, 5, width, height), ui::TableViewStyle::Plain);
    // shared_from_this needs a shared_ptr to own this cell already, so a model cannot be set from
    // a constructor.
    auto self = std::static_pointer_cast<VXPublicServiceMultiImgTxtCell>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->layer().cornerRadius = 4;
    tableView_->setClipsToBounds(true);
    tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableView_->separatorInset = {0, 0, 0, 0};
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setScrollEnabled(false);
    baseContentView()->addSubview(tableView_);
    tableView_->reloadData();
}

void VXPublicServiceMultiImgTxtCell::setPublicServiceDelegate(
    std::weak_ptr<VXPublicServiceMessageCellDelegate> delegate) {
    VXPublicServiceArticleCell::setPublicServiceDelegate(delegate);
    if (!tableView_) return;
    // Only rows now on show are updated here; rows made later pick the delegate up in
    // tableViewCellForRowAtIndexPath.
    for (const auto& cell : tableView_->visibleCells()) {
        if (auto row = std::dynamic_pointer_cast<VXPublicServiceArticleRowCell>(cell))
            row->setPublicServiceDelegate(delegate);
    }
}

int VXPublicServiceMultiImgTxtCell::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return content_ ? static_cast<int>(content_->richConents.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> VXPublicServiceMultiImgTxtCell::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (!content_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(content_->richConents.size()))
        return nullptr;
    const VXRichContentItem& article = content_->richConents[static_cast<size_t>(indexPath.row)];
    std::shared_ptr<VXPublicServiceArticleRowCell> row;
    if (indexPath.row == 0) {
        row = std::make_shared<VXPublicServiceMultiImgTxtCellHeaderCell>(tableView.frame());
    } else {
        auto further = std::make_shared<VXPublicServiceMultiImgTxtCellContentCell>(tableView.frame());
        // Decided before setRichContent below, because the row's layout reads it. Of three
        // articles, row 1 gets a line (2 < 3) and row 2 none (3 < 3 fails).
        further->isShowline = indexPath.row + 1 < static_cast<int>(content_->richConents.size());
        row = further;
    }
    row->setPublicServiceDelegate(publicServiceDelegate());
    row->setRichContent(article);
    return row;
}

std::optional<double> VXPublicServiceMultiImgTxtCell::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.row == 0 ? VXPublicServiceMultiImgTxtCellHeaderCell::getHeaderCellHeight()
                              : kArticlesRowHeight;
}
