/*
 * Builds the row of a comment message and fills it from a layout computed beforehand. The
 * constructor creates the subviews once through setupView; setModelF then runs for each record
 * shown and takes the rectangles from the KQSkipCommentFrame and the texts from the model inside
 * it. Nothing is measured here, so the frame object must have its model set before it reaches the
 * cell.
 */
#include "Classes/Community/KQSkipCommentCell.h"

#include "Classes/Community/KQCommentContentView.h"
#include "Classes/Community/KQCommentHeaderView.h"
#include "Classes/Community/KQMessageRowParts.h"
#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQStatusTextView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

// A label without text serves as a plain filled bar. It gets no size here; its height, one point
// or zero, comes from the frame object.
std::shared_ptr<ui::Label> separatorLine(const char* outlet) {
    auto line = std::make_shared<ui::Label>();
    line->setAccessibilityLabel(outlet);
    line->setBackgroundColor(ui::Color::groupTableViewBackground());
    return line;
}

}  // namespace

KQSkipCommentCell::KQSkipCommentCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    KQMessageRowParts::setUpCell(*this);
    setupView();
}

std::shared_ptr<KQSkipCommentCell> KQSkipCommentCell::cellWithTableView(ui::TableView& table) {
    return KQMessageRowParts::dequeue<KQSkipCommentCell>(table);
}

void KQSkipCommentCell::setupView() {
    auto content = contentView();
    headerView = KQMessageRowParts::addHeader(*content);
    contentTextView1 = KQMessageRowParts::addText(*content, "contentTextView1");
    auto line1 = separatorLine("seperateLine1");
    content->addSubview(line1);
    seperateLine1 = line1;
    contentTextView2 = KQMessageRowParts::addText(*content, "contentTextView2");
    statusCommentView = KQMessageRowParts::addStatusView(*content);
    // Added after the status view, so this line is drawn over it: the status view starts one point
    // above the line's bottom, which is the whole height of the line.
    auto line2 = separatorLine("seperateLine2");
    content->addSubview(line2);
    seperateLine2 = line2;
}

void KQSkipCommentCell::setModelF(std::shared_ptr<KQSkipCommentFrame> modelF) {
    modelF_ = std::move(modelF);
    // With no frame object, or one without a model, the row keeps its earlier contents, though
    // modelF() already returns the new value.
    if (!modelF_ || !modelF_->model()) return;
    const auto& model = modelF_->model();
    if (auto header = headerView.lock()) {
        header->setFrame(modelF_->headerViewF);
        header->setModel(model);
    }
    if (auto text = contentTextView1.lock()) {
        text->setAttributedText(model->attributedContentText);
        text->setFrame(modelF_->commentF1);
    }
    // Without a second text both lines get zero height, so they disappear without being hidden and
    // need no reset when the cell is reused.
    if (auto line = seperateLine1.lock()) line->setFrame(modelF_->separateLineF1);
    if (auto text = contentTextView2.lock()) {
        // An empty second text keeps the view's earlier one: its frame has no size.
        if (!model->otherReviewContent.empty()) text->setAttributedText(model->otherAttributedContentText);
        text->setFrame(modelF_->commentF2);
    }
    if (auto line = seperateLine2.lock()) line->setFrame(modelF_->separateLineF2);
    if (auto status = statusCommentView.lock()) {
        status->setFrame(modelF_->statusViewF);
        status->setModel(model);
    }
}
