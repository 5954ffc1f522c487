#pragma once

#include <memory>

#include "Classes/Kit/forms/KKAdrress.h"

namespace ui {
class TextField;
}

// The company forms' region field, filled only by the area picker.
namespace KQRegionField {

inline constexpr const char* kPickerTitle = "省市区选择";

// Where the picker opens for the field's text; a "未填写" text is first replaced in the field
// by the default region (and stays when the picker is cancelled).
[[nodiscard]] KKAdrress pickerStart(ui::TextField* field);

// Shows the area picker on the field's region; a picked region replaces the field's text.
void choose(const std::shared_ptr<ui::TextField>& field);

}  // namespace KQRegionField
