#include "im/kit/services/VXPublicServiceMultiImgTxtCell.h"

#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"

namespace {

// The picture row of the first article, and each further article's row with its gap.
constexpr double kArticlesHeaderHeight = 175;
constexpr double kArticlesRowHeight = 65;

const VXRichContentItem* firstArticleOf(const VXMessageModel* model) {
    auto content = model ? std::dynamic_pointer_cast<VXPublicServiceMultiRichContentMessage>(model->content) : nullptr;
    return content && !content->richConents.empty() ? &content->richConents.front() : nullptr;
}

}  // namespace

VXPublicServiceMultiImgTxtCell::VXPublicServiceMultiImgTxtCell(ui::Rect frame) : VXMessageBaseCell(frame) {
    container_ = std::make_shared<ui::View>();
    container_->setBackgroundColor(ui::Color::white());
    container_->layer().cornerRadius = 4;
    container_->setClipsToBounds(true);
    baseContentView()->addSubview(container_);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    titleLabel_->setFont(ui::Font::systemFont(15));
    container_->addSubview(titleLabel_);
}

double VXPublicServiceMultiImgTxtCell::getCellHeight(const VXPublicServiceMultiRichContentMessage& content, double) {
    if (content.richConents.empty()) return 0;
    return kArticlesHeaderHeight + kArticlesRowHeight * static_cast<double>(content.richConents.size() - 1);
}

void VXPublicServiceMultiImgTxtCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXMessageBaseCell::setDataModel(model);
    const double width = std::max(0.0, frame().width() - 48);
    auto content = model ? std::dynamic_pointer_cast<VXPublicServiceMultiRichContentMessage>(model->content) : nullptr;
    const double height = content ? getCellHeight(*content, frame().width()) - 5 : 0;
    container_->setFrame(ui::Rect::make(24, 5, width, std::max(0.0, height)));
    const VXRichContentItem* first = firstArticleOf(model.get());
    titleLabel_->setText(first ? first->title.value_or("") : "");
    titleLabel_->setFrame(ui::Rect::make(10, 10, std::max(0.0, width - 20), 150));
    if (!tap_) {
        std::weak_ptr<ui::View> weakSelf = weak_from_this();
        tap_ = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
            auto self = std::static_pointer_cast<VXPublicServiceMultiImgTxtCell>(weakSelf.lock());
            if (self && recognizer.state() == ui::GestureState::Ended) self->tapped();
        });
        addGestureRecognizer(tap_);
    }
}

void VXPublicServiceMultiImgTxtCell::tapped() {
    const VXRichContentItem* first = firstArticleOf(model().get());
    if (!first || !first->url) return;
    if (auto delegate = publicServiceDelegate()) delegate->didTapUrlInPublicServiceMessageCell(*first->url, nullptr);
}
