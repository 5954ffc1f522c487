/*
 * Declares a date picker panel whose result goes to callbacks. The static showPickerWithTitle
 * creates, configures and shows it; the KKPicker overrides supply the wheel and answer cancel and
 * confirm, sharing the wheel and the two callbacks held in the fields.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/forms/KKPickerAbstract.h"
#include "platform/base/Date.h"
#include "platform/ui/DatePicker.h"

// A date wheel (zh_CN) in the sliding toolbar panel.
class KKDateTimePicker : public KKPickerAbstract {
  public:
    using CancelBlock = std::function<void(KKDateTimePicker& picker)>;
    using CommitBlock = std::function<void(KKDateTimePicker& picker, base::Date date)>;

    std::string className() const override { return "KKDateTimePicker"; }

    // No default date: the wheel opens on now.
    static std::shared_ptr<KKDateTimePicker> showPickerWithTitle(const std::string& title,
                                                                 ui::DatePickerMode pickerMode,
                                                                 std::optional<base::Date> defaultValue,
                                                                 CancelBlock onCancel, CommitBlock onCommit);

    // Null until KKPickerComponentView has run.
    std::shared_ptr<ui::DatePicker> picker;
    int pickerMode = 0;
    // Either callback may be empty; the panel then hides without reporting.
    CancelBlock cancelBlock;
    CommitBlock commitBlock;

    std::shared_ptr<ui::View> KKPickerComponentView() override;
    void KKPickerCancel() override;
    void KKPickerCommit() override;
};
