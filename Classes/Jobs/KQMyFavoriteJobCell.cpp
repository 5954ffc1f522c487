/*
 * Extends the company list's position row with a collection time behind the title. The base class
 * fills the whole row first, then setModel replaces just the title with a two-part attributed
 * text.
 */
#include "Classes/Jobs/KQMyFavoriteJobCell.h"

#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

KQMyFavoriteJobCell::KQMyFavoriteJobCell(std::string reuseIdentifier)
    : KQShowAllPositionCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<KQMyFavoriteJobCell> KQMyFavoriteJobCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQMyFavoriteJobCell>(std::move(reuseIdentifier));
    // The outlets come with the first item.
    return cell;
}

void KQMyFavoriteJobCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void KQMyFavoriteJobCell::setModel(std::shared_ptr<KQSearResultModel> model) {
    // This has to come first: the labels are created with the first item, so positionName() has
    // nothing to return before it.
    KQShowAllPositionCell::setModel(model);
    auto title = positionName();
    if (!model || !title) return;
    ui::AttributedString text(model->PostName.value_or(""));
    ui::TextAttributes time;
    time.font = ui::Font::systemFont(12);
    // A PostName of "司机" and a time of "10:30" give "司机(10:30)", with only the bracketed part in
    // the small font.
    text.append("(" + model->ApplyCreateDateTime.value_or("") + ")", time);
    title->setAttributedText(text);
}
