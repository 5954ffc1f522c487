#include "Classes/Community/KQSkipCommentCell.h"

#include "Classes/Community/KQCommentContentView.h"
#include "Classes/Community/KQCommentHeaderView.h"
#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQStatusTextView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

namespace {

std::shared_ptr<ui::Label> separatorLine(const char* outlet) {
    auto line = std::make_shared<ui::Label>();
    line->setAccessibilityLabel(outlet);
    line->setBackgroundColor(ui::Color::groupTableViewBackground());
    return line;
}

}  // namespace

KQSkipCommentCell::KQSkipCommentCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    setBackgroundColor(ui::Color::white());
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setupView();
}

std::shared_ptr<KQSkipCommentCell> KQSkipCommentCell::cellWithTableView(ui::TableView& table) {
    if (auto cell =
            std::dynamic_pointer_cast<KQSkipCommentCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return cell;
    return std::make_shared<KQSkipCommentCell>();
}

void KQSkipCommentCell::setupView() {
    KQCommentHeaderView::registerNib();
    KQCommentContentView::registerNib();
    auto content = contentView();
    if (auto header = std::dynamic_pointer_cast<KQCommentHeaderView>(ui::Nib::loadNibNamed(KQCommentHeaderView::kNibName))) {
        content->addSubview(header);
        headerView = header;
    }
    auto text1 = std::make_shared<KQStatusTextView>();
    text1->setAccessibilityLabel("contentTextView1");
    content->addSubview(text1);
    contentTextView1 = text1;
    auto line1 = separatorLine("seperateLine1");
    content->addSubview(line1);
    seperateLine1 = line1;
    auto text2 = std::make_shared<KQStatusTextView>();
    text2->setAccessibilityLabel("contentTextView2");
    content->addSubview(text2);
    contentTextView2 = text2;
    if (auto status =
            std::dynamic_pointer_cast<KQCommentContentView>(ui::Nib::loadNibNamed(KQCommentContentView::kNibName))) {
        content->addSubview(status);
        statusCommentView = status;
    }
    auto line2 = separatorLine("seperateLine2");
    content->addSubview(line2);
    seperateLine2 = line2;
}

void KQSkipCommentCell::setModelF(std::shared_ptr<KQSkipCommentFrame> modelF) {
    modelF_ = std::move(modelF);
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
