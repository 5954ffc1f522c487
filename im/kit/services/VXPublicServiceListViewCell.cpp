/*
 * Shows one public service as a table row, with the search key coloured in its texts. Construction
 * creates the three views and then the constraints that tie them together; layoutSubviews applies
 * those constraints on each layout pass. The name and description both go through showText, which
 * marks the text with the key held at that moment and asks for a new layout. Changing searchKey
 * therefore has no effect on texts already shown until they are set again.
 */
#include "im/kit/services/VXPublicServiceListViewCell.h"

#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Text.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

VXPublicServiceListViewCell::VXPublicServiceListViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setup();
}

void VXPublicServiceListViewCell::setup() {
    // The constraints replace this position at layout, but the 50 x 50 size already counts before
    // that: setPortraitUrl takes the size of its image box from the current frame.
    headerImageView_ = std::make_shared<ui::ImageView>(ui::Rect::make(8, 10, 50, 50));
    headerImageView_->setImage(VXKitUtility::imageNamed("default_portrait", kVexaroResourceBundle));
    headerImageView_->setClipsToBounds(true);
    if (portraitStyle == 0) headerImageView_->layer().cornerRadius = 4;
    if (portraitStyle == 1) headerImageView_->layer().cornerRadius = 25;
    contentView()->addSubview(headerImageView_);

    nameLabel_ = std::make_shared<ui::Label>();
    nameLabel_->setFont(ui::Font::systemFont(18));
    nameLabel_->setTextColor(ui::Color::black());
    nameLabel_->setNumberOfLines(1);
    contentView()->addSubview(nameLabel_);

    describeLabel_ = std::make_shared<ui::Label>();
    describeLabel_->setFont(ui::Font::systemFont(14));
    describeLabel_->setTextColor(ui::Color::gray());
    describeLabel_->setNumberOfLines(2);
    describeLabel_->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    contentView()->addSubview(describeLabel_);
    // Comes last because the constraints refer to all three views, which must exist by then.
    updateConstraints();
}

void VXPublicServiceListViewCell::updateConstraints() {
    using ui::LayoutAttribute;
    using ui::LayoutRelation;
    // Cleared first, so that a second call rebuilds the set instead of adding each constraint
    // twice.
    constraints_.clear();
    const auto& portrait = headerImageView_;
    constraints_.equal(portrait, LayoutAttribute::Left, nullptr, LayoutAttribute::Left, 4);
    constraints_.equal(portrait, LayoutAttribute::Top, nullptr, LayoutAttribute::Top, 4);
    // The portrait spans 4 to 54 from the left, and with the gap of 8 both texts start at 62.
    constraints_.size(portrait, LayoutAttribute::Width, LayoutRelation::Equal, 50);
    constraints_.size(portrait, LayoutAttribute::Height, LayoutRelation::Equal, 50);
    constraints_.add(portrait, LayoutAttribute::Bottom, LayoutRelation::LessOrEqual, nullptr,
                     LayoutAttribute::Bottom, 4);
    constraints_.equal(nameLabel_, LayoutAttribute::Left, portrait, LayoutAttribute::Right, 8);
    constraints_.equal(nameLabel_, LayoutAttribute::Top, nullptr, LayoutAttribute::Top, 10);
    // An upper limit, not a fixed edge: a short name keeps its own width, and a long one ends 8
    // before the right edge.
    constraints_.add(nameLabel_, LayoutAttribute::Right, LayoutRelation::LessOrEqual, nullptr,
                     LayoutAttribute::Right, -8);
    constraints_.equal(describeLabel_, LayoutAttribute::Left, portrait, LayoutAttribute::Right, 8);
    constraints_.add(describeLabel_, LayoutAttribute::Right, LayoutRelation::LessOrEqual, nullptr,
                     LayoutAttribute::Right, -8);
    // The description hangs from the name's bottom edge, so a change in the name's height moves it
    // too.
    constraints_.equal(describeLabel_, LayoutAttribute::Top, nameLabel_, LayoutAttribute::Bottom, 4);
    constraints_.add(describeLabel_, LayoutAttribute::Bottom, LayoutRelation::LessOrEqual, nullptr,
                     LayoutAttribute::Bottom, 4);
}

void VXPublicServiceListViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Runs after the base class's layout, since the constraints are solved against the content
    // view's size.
    constraints_.layout(*contentView());
}

void VXPublicServiceListViewCell::setName(const std::optional<std::string>& name) { showText(*nameLabel_, name); }

void VXPublicServiceListViewCell::setDescription(const std::optional<std::string>& description) {
    showText(*describeLabel_, description);
}

void VXPublicServiceListViewCell::setPortraitUrl(const std::optional<std::string>& url) {
    const auto placeholder = VXKitUtility::imageNamed("default_portrait", kVexaroResourceBundle);
    auto& loader = ui::ImageLoader::shared();
    if (!url || url->empty()) {
        // A reused row must not keep the portrait of the service it showed before.
        loader.cancelImageLoads(*headerImageView_);
        headerImageView_->setImage(placeholder);
    } else {
        // The placeholder covers the time until the new portrait arrives, so the row does not go
        // on showing the earlier service's picture.
        loader.setImageWithURL(*headerImageView_, *url, ui::ImageBox(headerImageView_->frame().size),
                               placeholder);
    }
}

// Uses the same constraints as layoutSubviews. The result depends on the texts now in the labels,
// so set them before asking.
double VXPublicServiceListViewCell::fittingContentHeight(double width) const {
    return constraints_.fittingHeight(*contentView(), width);
}

void VXPublicServiceListViewCell::showText(ui::Label& label, const std::optional<std::string>& text) {
    // A reused row must not keep the text of the service it showed before.
    label.setAttributedText(getAttributedStringWith(text.value_or("")));
    // The new text may need another size, and the frames come from the constraints only at layout.
    setNeedsLayout();
}

ui::AttributedString VXPublicServiceListViewCell::getAttributedStringWith(const std::string& text) const {
    ui::AttributedString marked(text);
    // An empty key would match at every position with a length of zero, so it is treated like no
    // key.
    if (!searchKey || searchKey->empty()) return marked;
    // Positions and lengths are counted in UTF-16 units, not in bytes of the string. In "中国银行" the
    // key "银行" is found at 2 with length 2, where UTF-8 bytes would give 6 and 6. The comparison
    // is exact, so upper and lower case differ.
    const std::u16string units = base::text::toUtf16(text);
    const std::u16string key = base::text::toUtf16(*searchKey);
    // Each search starts one unit after the last match's start, so overlapping matches count.
    for (size_t found = units.find(key); found != std::u16string::npos; found = units.find(key, found + 1))
        marked.setForegroundColor(searchKeyColor(), {found, key.size()});
    return marked;
}
