/*
 * Builds, measures and fills the card of a message that carries one article. Both getCellHeight
 * and setDataModel go through SingleArticleTexts, so the row height given in advance fits the card
 * laid out later, provided both work at the same width. The constructor creates the views once;
 * each binding then replaces their texts, frames and picture. A tap goes back to the bound model
 * for the article's address and hands it to the delegate.
 */
#include "im/kit/services/VXPublicServiceImgTxtMsgCell.h"

#include <algorithm>

#include "im/client/VXPublicServiceRichContentMessage.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Date.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kArticlePictureHeight = 200;
const ui::Color kArticleTextGrey = ui::Color::gray();
const ui::Color kArticleSeparatorGrey = ui::Color::white(221.0 / 255);

// Null when the content is of another type or carries no article. The pointer reaches into the
// message content that the model holds, so it must not outlive the model or a change of its
// content.
const VXRichContentItem* articleOf(const VXMessageModel& model) {
    auto content = std::dynamic_pointer_cast<VXPublicServiceRichContentMessage>(model.content);
    return content && content->richConent ? &*content->richConent : nullptr;
}

// The send date in the kit's date format; the milliseconds are dropped, not rounded.
std::string articleDateText(const VXMessageModel& model) {
    return base::dates::format(base::Date{static_cast<double>(model.sentTime / 1000)},
                               VXKitLocalizedString("DateFormat"));
}

// The card's texts and their measured sizes at a cell width: one measurement serves both the
// height and the layout, so that the two never disagree.
struct SingleArticleTexts {
    std::string title, date, digest, readAll;
    ui::Size titleSize, dateSize, digestSize, readAllSize;

    // The members are copies, so the measurement stays usable after the model is gone;
    // setDataModel relies on this when it passes a temporary model. A message without an article
    // gives an empty title and digest but still a date and a read-all line.
    SingleArticleTexts(const VXMessageModel& model, double width) {
        const VXRichContentItem* article = articleOf(model);
        title = article ? article->title.value_or("") : "";
        date = articleDateText(model);
        digest = article ? article->digest.value_or("") : "";
        readAll = VXKitLocalizedString("ReadAll");
        // The card is width - 48 wide, and each text is measured for the space it has there. At a
        // width of 375 the card is 327, the date and digest get 307 (10 free on each side), and
        // the read-all text gets 293, which ends it at 303, 6 before the arrow.
        titleSize = measured(title, 18, width - 78);
        dateSize = measured(date, 14, width - 68);
        digestSize = measured(digest, 14, width - 68);
        readAllSize = measured(readAll, 14, width - 82);
    }
    // The top of the read-all line in the card, and the card's height.
    [[nodiscard]] double readAllTop() const {
        // Adds up everything above the read-all line in the order setDataModel places it. With a
        // title 22 high, a date 17 and a digest 34, this gives 22 + 18 + 17 + 8 + 200 + 8 + 44 + 8
        // = 325; a read-all text 17 high then makes the card 325 + 27 + 8 = 360 and the row 380.
        return titleSize.height + 18 + dateSize.height + 8 + kArticlePictureHeight + 8 + digestHeight() + 8;
    }
    [[nodiscard]] double cardHeight() const { return readAllTop() + readAllHeight() + 8; }
    [[nodiscard]] double digestHeight() const { return digestSize.height + 10; }
    [[nodiscard]] double readAllHeight() const { return readAllSize.height + 10; }

  private:
    // Wrapped at the width, at most 2000 high; an empty text measures nothing.
    static ui::Size measured(const std::string& text, double fontSize, double width) {
        return VXMessageBaseCell::measureText(text, ui::Font::systemFont(fontSize),
                                              {std::max(0.0, width), 2000});
    }
};

// Zero lines means no limit, so the label can wrap to as many lines as the measurement found.
std::shared_ptr<ui::Label> articleLabel(double fontSize, ui::Color color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(color);
    label->setNumberOfLines(0);
    return label;
}

}  // namespace

VXPublicServiceImgTxtMsgCell::VXPublicServiceImgTxtMsgCell(ui::Rect frame)
    : VXPublicServiceArticleCell(frame) {
    titleLabel_ = articleLabel(18, ui::Color::black());
    dateLabel_ = articleLabel(14, kArticleTextGrey);
    imageView_ = std::make_shared<ui::ImageView>();
    // Aspect fill lets a picture of other proportions spill over the frame; clipping cuts it to
    // the 200-point band.
    imageView_->setClipsToBounds(true);
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentLabel_ = articleLabel(14, kArticleTextGrey);
    line_ = std::make_shared<ui::View>();
    line_->setBackgroundColor(kArticleSeparatorGrey);
    readallLabel_ = articleLabel(14, ui::Color::white(21.0 / 255));
    arrow_ = std::make_shared<ui::ImageView>();
    arrow_->setImage(VXKitUtility::imageNamed("arrow", kVexaroResourceBundle));
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             titleLabel_, dateLabel_, imageView_, contentLabel_, line_, readallLabel_, arrow_}) {
        container()->addSubview(view);
    }
}

double VXPublicServiceImgTxtMsgCell::getCellHeight(const VXMessageModel& model, double width) {
    // 10 above the card and 10 below it.
    return SingleArticleTexts(model, width).cardHeight() + 20;
}

void VXPublicServiceImgTxtMsgCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXPublicServiceArticleCell::setDataModel(model);
    const double width = frame().width();
    // A null model is bound as an empty message, so the cell is overwritten in that case too.
    const SingleArticleTexts texts(model ? *model : VXMessageModel{}, width);
    titleLabel_->setText(texts.title);
    titleLabel_->setFrame(ui::Rect::make(10, 5, texts.titleSize.width, texts.titleSize.height));
    // This running y repeats the sums of readAllTop: 40 for the date, 65 for the picture and 273
    // for the digest in the example there. A gap changed here must change there too, or the digest
    // and the read-all line drift apart.
    double y = texts.titleSize.height + 18;
    dateLabel_->setText(texts.date);
    dateLabel_->setFrame(ui::Rect::make(10, y, texts.dateSize.width, texts.dateSize.height));
    y += texts.dateSize.height + 8;

    // Set before the load starts, because the image box below takes its size from this frame.
    imageView_->setFrame(ui::Rect::make(10, y, width - 68, kArticlePictureHeight));
    const VXRichContentItem* article = model ? articleOf(*model) : nullptr;
    const std::string picture = article ? article->imageURL.value_or("") : "";
    // A reused cell must not show the previous article's picture.
    ui::ImageLoader::shared().cancelImageLoads(*imageView_);
    imageView_->setImage(nullptr);
    // Without a picture the band stays blank; the card's height counts its 200 points either way.
    if (!picture.empty())
        ui::ImageLoader::shared().setImageWithURL(*imageView_, picture,
                                                  ui::ImageBox(imageView_->frame().size));
    y += kArticlePictureHeight + 8;

    contentLabel_->setText(texts.digest);
    contentLabel_->setFrame(ui::Rect::make(10, y, texts.digestSize.width, texts.digestHeight()));
    const double readAllTop = texts.readAllTop();
    // The content view takes the cell's width only when laid out, after binding: the cell's
    // own width is the one it will have.
    line_->setFrame(ui::Rect::make(12, readAllTop - 4, std::max(0.0, width - 72), 1));
    readallLabel_->setText(texts.readAll);
    readallLabel_->setFrame(ui::Rect::make(10, readAllTop, texts.readAllSize.width, texts.readAllHeight()));
    // Centred on the read-all line: half its height down, less half of the arrow's 8. The arrow's
    // right edge is 10 inside the card.
    arrow_->setFrame(ui::Rect::make(width - 66, readAllTop + texts.readAllHeight() / 2 - 4, 8, 8));
    container()->setFrame(ui::Rect::make(24, 10, std::max(0.0, width - 48), texts.cardHeight()));
}

// Only an absent address stops the tap here; one that is present but empty is still reported.
void VXPublicServiceImgTxtMsgCell::tapped() {
    const VXRichContentItem* article = model() ? articleOf(*model()) : nullptr;
    if (!article || !article->url) return;
    if (auto delegate = publicServiceDelegate())
        delegate->didTapUrlInPublicServiceMessageCell(*article->url, model());
}
