/*
 * Shows a date wheel and reports the chosen moment to the caller. showPickerWithTitle stores the
 * callbacks, sets up the wheel that KKPickerComponentView created and shows the panel;
 * KKPickerCancel or KKPickerCommit then runs its callback and hides it.
 */
#include "Classes/Kit/forms/KKDateTimePicker.h"

std::shared_ptr<KKDateTimePicker> KKDateTimePicker::showPickerWithTitle(
    const std::string& title, ui::DatePickerMode pickerMode, std::optional<base::Date> defaultValue,
    CancelBlock onCancel, CommitBlock onCommit) {
    auto dateTimePicker = std::make_shared<KKDateTimePicker>();
    dateTimePicker->initWithTitle(title);
    dateTimePicker->cancelBlock = std::move(onCancel);
    dateTimePicker->commitBlock = std::move(onCommit);
    // The wheel exists only once KKPickerComponentView has run, so it is checked before use.
    if (auto& wheel = dateTimePicker->picker) {
        wheel->setDatePickerMode(pickerMode);
        wheel->locale = "zh_CN";
        wheel->setDate((defaultValue ? *defaultValue : base::Date::now()).secondsSince1970);
    }
    dateTimePicker->show();
    return dateTimePicker;
}

std::shared_ptr<ui::View> KKDateTimePicker::KKPickerComponentView() {
    auto view = makeComponentView();
    picker =
        std::make_shared<ui::DatePicker>(ui::Rect::make(0, 0, view->bounds().size.width, kComponentHeight));
    view->addSubview(picker);
    return view;
}

void KKDateTimePicker::KKPickerCancel() {
    if (cancelBlock) cancelBlock(*this);
    hide();
}

void KKDateTimePicker::KKPickerCommit() {
    // Without a wheel the current time is passed on instead.
    if (commitBlock)
        commitBlock(*this, base::Date{picker ? picker->date() : base::Date::now().secondsSince1970});
    hide();
}
