#include "Classes/Resume/KQApplyRecordCell.h"

#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

void KQApplyRecordCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return std::make_shared<KQApplyRecordCell>(identifier); },
                        kReuseIdentifier);
}

void KQApplyRecordCell::setModel(std::shared_ptr<KQSearResultModel> model) {
    KQMyFavoriteJobCell::setModel(model);
    if (!model || !area()) return;
    // The record's own area only: an application's row does not fall back to the work place.
    const auto& place = model->Area;
    area()->setText(place ? place->substr(0, place->find(' ')) : std::string("未填写"));
}
