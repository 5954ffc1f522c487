/*
 * Builds the row of a mention from a header, a text and a status view, and fills it from the
 * rectangles and the model that a KQSkipMentionsFrames holds. The subviews are created once per
 * cell, while setModelF runs for each record shown.
 */
#include "Classes/Community/KQSkipMentionsCell.h"

#include "Classes/Community/KQCommentContentView.h"
#include "Classes/Community/KQCommentHeaderView.h"
#include "Classes/Community/KQMessageRowParts.h"
#include "Classes/Community/KQSkipMentionsFrames.h"
#include "Classes/Community/KQSkipMentionsModel.h"
#include "Classes/Community/KQStatusTextView.h"
#include "platform/ui/TableView.h"

KQSkipMentionsCell::KQSkipMentionsCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    KQMessageRowParts::setUpCell(*this);
    setupView();
}

std::shared_ptr<KQSkipMentionsCell> KQSkipMentionsCell::cellWithTableView(ui::TableView& table) {
    return KQMessageRowParts::dequeue<KQSkipMentionsCell>(table);
}

void KQSkipMentionsCell::setupView() {
    auto content = contentView();
    headerView = KQMessageRowParts::addHeader(*content);
    contentTextView = KQMessageRowParts::addText(*content, "contentTextView");
    statusCommentView = KQMessageRowParts::addStatusView(*content);
}

void KQSkipMentionsCell::setModelF(std::shared_ptr<KQSkipMentionsFrames> modelF) {
    modelF_ = std::move(modelF);
    // A null frame object, or one without a model, is stored but leaves the earlier texts and
    // positions in place.
    if (!modelF_ || !modelF_->model()) return;
    const auto& model = modelF_->model();
    if (auto header = headerView.lock()) {
        header->setFrame(modelF_->headerViewF);
        // The comment row fills the same kinds of header and status view through setModel; a
        // mention's model goes in through setModel2.
        header->setModel2(model);
    }
    if (auto text = contentTextView.lock()) {
        text->setAttributedText(model->attributedContentText);
        text->setFrame(modelF_->commentF);
    }
    if (auto status = statusCommentView.lock()) {
        status->setFrame(modelF_->statusViewF);
        status->setModel2(model);
    }
}
