/*
 * Builds and lays out the table row for one stored search: an image, a line of text and a hairline
 * along the bottom. The factory creates the subviews and gives them to the content view, which
 * owns them; the cell keeps weak references that the layout pass locks before placing each one.
 * The text is composed by a static function, so the code that fills the row sets it on the label
 * itself.
 */
#include "Classes/Jobs/KQSearchHistoryTableViewCell.h"

#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kHistoryCellInset = 15;
constexpr double kHistoryImageSide = 16;

}  // namespace

KQSearchHistoryTableViewCell::KQSearchHistoryTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<KQSearchHistoryTableViewCell> KQSearchHistoryTableViewCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQSearchHistoryTableViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    auto& content = *cell->contentView();
    auto image = std::make_shared<ui::ImageView>();
    image->setAccessibilityLabel("imgView");
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    content.addSubview(image);
    cell->imgView_ = image;
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityLabel("textLab");
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    content.addSubview(label);
    cell->textLab_ = label;
    // Rows of the history part by a hairline, the table's own separators being off.
    auto line = std::make_shared<ui::View>();
    line->setAccessibilityLabel("separator");
    line->setBackgroundColor(ui::Color::groupTableViewBackground());
    content.addSubview(line);
    cell->separator_ = line;
    return cell;
}

// The quotes and plus signs stay even when a field is absent: keyword "a", no area and job type
// "b" give “a” +  + b.
std::string KQSearchHistoryTableViewCell::historyText(const KQSearchPositonModel& model) {
    return "“" + model.keyWord.value_or("") + "” + " + model.area.value_or("") + " + " + model.jobType.value_or("");
}

void KQSearchHistoryTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    if (auto image = imgView())
        image->setFrame(ui::Rect::make(kHistoryCellInset, (b.height() - kHistoryImageSide) / 2,
                                       kHistoryImageSide, kHistoryImageSide));
    // The text starts at 15 + 16 + 10 = 41. A 320-point row leaves it 320 - 41 - 15 = 264 points,
    // and a row narrower than 56 gives zero instead of a negative width.
    const double x = kHistoryCellInset + kHistoryImageSide + 10;
    if (auto label = textLab())
        label->setFrame(ui::Rect::make(x, 0, std::max(0.0, b.width() - x - kHistoryCellInset), b.height()));
    // The line starts at the inset but runs to the right edge, as only one inset is taken off its
    // width.
    if (auto line = separator_.lock())
        line->setFrame(
            ui::Rect::make(kHistoryCellInset, b.height() - 0.5, b.width() - kHistoryCellInset, 0.5));
}
