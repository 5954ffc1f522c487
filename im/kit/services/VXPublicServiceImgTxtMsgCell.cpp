#include "im/kit/services/VXPublicServiceImgTxtMsgCell.h"

#include <cmath>

#include "im/client/VXPublicServiceRichContentMessage.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Date.h"
#include "platform/ui/Label.h"

namespace {

// Texts of the card are measured wrapped at their width, at most 2000 high.
double articleTextHeight(const std::string& text, double fontSize, double width) {
    return VXMessageBaseCell::measureText(text, ui::Font::systemFont(fontSize), {std::max(0.0, width), 2000})
        .height;
}

const VXRichContentItem* articleOf(const VXMessageModel& model) {
    auto content = std::dynamic_pointer_cast<VXPublicServiceRichContentMessage>(model.content);
    return content && content->richConent ? &*content->richConent : nullptr;
}

// The send date in the kit's date format; the milliseconds are dropped, not rounded.
std::string articleDateText(const VXMessageModel& model) {
    return base::dates::format(base::Date{static_cast<double>(model.sentTime / 1000)},
                               VXKitLocalizedString("DateFormat"));
}

}  // namespace

VXPublicServiceImgTxtMsgCell::VXPublicServiceImgTxtMsgCell(ui::Rect frame)
    : VXPublicServiceArticleCell(frame) {
    titleLabel()->setFont(ui::Font::systemFont(18));
    titleLabel()->setTextColor(ui::Color::black());
}

double VXPublicServiceImgTxtMsgCell::getCellHeight(const VXMessageModel& model, double width) {
    const VXRichContentItem* article = articleOf(model);
    const double title = articleTextHeight(article ? article->title.value_or("") : "", 18, width - 78);
    const double date = articleTextHeight(articleDateText(model), 14, width - 68);
    const double digest = articleTextHeight(article ? article->digest.value_or("") : "", 14, width - 68) + 10;
    const double readAll = articleTextHeight(VXKitLocalizedString("ReadAll"), 14, width - 82) + 10;
    return title + 10 + 8 + date + 8 + 200 + 8 + digest + 8 + readAll + 8 + 20;
}

void VXPublicServiceImgTxtMsgCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXPublicServiceArticleCell::setDataModel(model);
    const double width = frame().width();
    const VXRichContentItem* article = model ? articleOf(*model) : nullptr;
    const std::string title = article ? article->title.value_or("") : "";
    titleLabel()->setText(title);
    const ui::Size size = measureText(title, ui::Font::systemFont(18), {std::max(0.0, width - 78), 2000});
    titleLabel()->setFrame(ui::Rect::make(10, 5, size.width, size.height));
    const double height = model ? getCellHeight(*model, width) - 20 : 0;
    container()->setFrame(ui::Rect::make(24, 10, std::max(0.0, width - 48), height));
}

void VXPublicServiceImgTxtMsgCell::tapped() {
    const VXRichContentItem* article = model() ? articleOf(*model()) : nullptr;
    if (!article || !article->url) return;
    if (auto delegate = publicServiceDelegate())
        delegate->didTapUrlInPublicServiceMessageCell(*article->url, model());
}
