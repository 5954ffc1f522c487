#include "im/kit/services/VXPublicServiceMultiImgTxtCell.h"

#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "platform/ui/Label.h"

namespace {

// The picture row of the first article, and each further article's row with its gap.
constexpr double kArticlesHeaderHeight = 175;
constexpr double kArticlesRowHeight = 65;

const VXRichContentItem* firstArticleOf(const VXMessageModel* model) {
    auto content =
        model ? std::dynamic_pointer_cast<VXPublicServiceMultiRichContentMessage>(model->content) : nullptr;
    return content && !content->richConents.empty() ? &content->richConents.front() : nullptr;
}

}  // namespace

VXPublicServiceMultiImgTxtCell::VXPublicServiceMultiImgTxtCell(ui::Rect frame)
    : VXPublicServiceArticleCell(frame) {
    titleLabel()->setLineBreakMode(ui::LineBreakMode::CharWrap);
    titleLabel()->setFont(ui::Font::systemFont(15));
}

double VXPublicServiceMultiImgTxtCell::getCellHeight(const VXPublicServiceMultiRichContentMessage& content,
                                                     double) {
    if (content.richConents.empty()) return 0;
    return kArticlesHeaderHeight + kArticlesRowHeight * static_cast<double>(content.richConents.size() - 1);
}

void VXPublicServiceMultiImgTxtCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXPublicServiceArticleCell::setDataModel(model);
    const double width = std::max(0.0, frame().width() - 48);
    auto content =
        model ? std::dynamic_pointer_cast<VXPublicServiceMultiRichContentMessage>(model->content) : nullptr;
    const double height = content ? getCellHeight(*content, frame().width()) - 5 : 0;
    container()->setFrame(ui::Rect::make(24, 5, width, std::max(0.0, height)));
    const VXRichContentItem* first = firstArticleOf(model.get());
    titleLabel()->setText(first ? first->title.value_or("") : "");
    titleLabel()->setFrame(ui::Rect::make(10, 10, std::max(0.0, width - 20), 150));
}

void VXPublicServiceMultiImgTxtCell::tapped() {
    const VXRichContentItem* first = firstArticleOf(model().get());
    if (!first || !first->url) return;
    if (auto delegate = publicServiceDelegate())
        delegate->didTapUrlInPublicServiceMessageCell(*first->url, nullptr);
}
