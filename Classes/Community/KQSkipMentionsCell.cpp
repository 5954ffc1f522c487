#include "Classes/Community/KQSkipMentionsCell.h"

#include "Classes/Community/KQCommentContentView.h"
#include "Classes/Community/KQCommentHeaderView.h"
#include "Classes/Community/KQSkipMentionsFrames.h"
#include "Classes/Community/KQSkipMentionsModel.h"
#include "Classes/Community/KQStatusTextView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

KQSkipMentionsCell::KQSkipMentionsCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    setBackgroundColor(ui::Color::white());
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setupView();
}

std::shared_ptr<KQSkipMentionsCell> KQSkipMentionsCell::cellWithTableView(ui::TableView& table) {
    if (auto cell =
            std::dynamic_pointer_cast<KQSkipMentionsCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return cell;
    return std::make_shared<KQSkipMentionsCell>();
}

void KQSkipMentionsCell::setupView() {
    KQCommentHeaderView::registerNib();
    KQCommentContentView::registerNib();
    auto content = contentView();
    if (auto header = std::dynamic_pointer_cast<KQCommentHeaderView>(ui::Nib::loadNibNamed(KQCommentHeaderView::kNibName))) {
        content->addSubview(header);
        headerView = header;
    }
    auto text = std::make_shared<KQStatusTextView>();
    text->setAccessibilityLabel("contentTextView");
    content->addSubview(text);
    contentTextView = text;
    if (auto status =
            std::dynamic_pointer_cast<KQCommentContentView>(ui::Nib::loadNibNamed(KQCommentContentView::kNibName))) {
        content->addSubview(status);
        statusCommentView = status;
    }
}

void KQSkipMentionsCell::setModelF(std::shared_ptr<KQSkipMentionsFrames> modelF) {
    modelF_ = std::move(modelF);
    if (!modelF_ || !modelF_->model()) return;
    const auto& model = modelF_->model();
    if (auto header = headerView.lock()) {
        header->setFrame(modelF_->headerViewF);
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
