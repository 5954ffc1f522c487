/*
 * Links a region text field to the area picker in both directions: the field's text decides where
 * the picker opens, and the picked region comes back as the field's text.
 */
#include "Classes/Company/KQRegionField.h"

#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/models/KQCompanyInfoModel.h"
#include "platform/ui/TextField.h"

namespace KQRegionField {
namespace {
// Province, city and district wheels.
constexpr int kPickerColumns = 2;
}

KKAdrress pickerStart(ui::TextField* field) {
    if (!field) return KQCompanyInfoModel::regionPickerStart("");
    if (field->text() == KQCompanyInfoModel::kUnfilledRegion) field->setText(KQCompanyInfoModel::defaultRegionText());
    return KQCompanyInfoModel::regionPickerStart(field->text());
}

void choose(const std::shared_ptr<ui::TextField>& field) {
    // Held weakly, so a picker still open after the form has gone neither keeps the field alive
    // nor writes to it.
    std::weak_ptr<ui::TextField> weakField = field;
    KKAreaPicker::showPickerWithTitle(
        kPickerTitle, kPickerColumns, false, pickerStart(field.get()), [](KKAreaPicker&) {},
        [weakField](KKAreaPicker&, const KKAdrress& picked) {
            if (auto shown = weakField.lock()) shown->setText(KQCompanyInfoModel::regionText(picked));
        });
}

}  // namespace KQRegionField
