/*
 * Shows one article as a table row with a picture, a title and a separator, and reports the
 * article's address when the row is tapped. The constructor creates and styles the subviews;
 * setRichContent fills them and then calls layOutArticle, where the subclass arranges the row. The
 * article is copied into richContent_, which tapped() reads later, so a row that is bound again
 * reports the article it shows now.
 */
#include "im/kit/services/VXPublicServiceArticleRowCell.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

VXPublicServiceArticleRowCell::VXPublicServiceArticleRowCell(ui::Rect frame, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      rowWidth_(frame.width()) {
    setFrame(frame);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    headerImageView_ = std::make_shared<ui::ImageView>();
    headerImageView_->setClipsToBounds(true);
    headerImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView()->addSubview(headerImageView_);
    headerLabel_ = std::make_shared<ui::Label>();
    headerLabel_->setTextAlignment(ui::TextAlignment::Left);
    headerLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    headerLabel_->setFont(ui::Font::subheadline());
    contentView()->addSubview(headerLabel_);
    line_ = std::make_shared<ui::View>();
    line_->setBackgroundColor(ui::Color::white(221.0 / 255));
    contentView()->addSubview(line_);
}

void VXPublicServiceArticleRowCell::setRichContent(const VXRichContentItem& article) {
    richContent_ = article;
    // No placeholder: the picture shows once loaded; a picture that does not load leaves it empty.
    ui::ImageLoader::shared().cancelImageLoads(*headerImageView_);
    // Cleared even when no load follows, since a row bound again would otherwise keep the previous
    // article's picture.
    headerImageView_->setImage(nullptr);
    if (article.imageURL && !article.imageURL->empty())
        ui::ImageLoader::shared().setImageWithURL(*headerImageView_, *article.imageURL,
                                                  ui::ImageBox(headerImageView_->frame().size));
    headerLabel_->setText(article.title.value_or(""));
    // Runs after the title is set, so the subclass can already measure the label's new text.
    layOutArticle(article);
    // One recognizer serves all later articles, as its handler reads nothing from the article
    // bound here; a second one would report a tap twice.
    if (tap_) return;
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    tap_ = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
        auto self = std::static_pointer_cast<VXPublicServiceArticleRowCell>(weakSelf.lock());
        if (self && recognizer.state() == ui::GestureState::Ended) self->tapped();
    });
    addGestureRecognizer(tap_);
}

void VXPublicServiceArticleRowCell::tapped() {
    // A row without an address ignores the tap; an address that is present but empty is still
    // passed on.
    if (!richContent_ || !richContent_->url) return;
    if (auto delegate = publicServiceDelegate_.lock())
        delegate->didTapUrlInPublicServiceMessageCell(*richContent_->url, nullptr);
}
