#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/forms/KKAdrress.h"
#include "Classes/Kit/forms/KKMultiStringPicker.h"

// Province, city and district wheels read from the app's area lists ("KKPickerProvice",
// "KKPickerCity", "KKPickerArea"); the "_Any" lists add a "不限" row that the search screens
// read as no restriction. A list that is missing or unreadable gives an empty wheel.
class KKAreaPicker : public KKMultiStringPicker {
  public:
    using AreaCancelBlock = std::function<void(KKAreaPicker& picker)>;
    using AreaCommitBlock = std::function<void(KKAreaPicker& picker, const KKAdrress& address)>;

    static constexpr const char* kAnyRow = "不限";
    // The pickerType of the province, city and district wheels.
    static constexpr int kAllWheels = 2;

    std::string className() const override { return "KKAreaPicker"; }

    // pickerType 0: province only; 1: province and city; anything else: all three.
    static std::shared_ptr<KKAreaPicker> showPickerWithTitle(const std::string& title, int pickerType,
                                                             bool any,
                                                             const std::optional<KKAdrress>& defaultValue,
                                                             AreaCancelBlock onCancel,
                                                             AreaCommitBlock onCommit);
    static std::shared_ptr<KKAreaPicker> showPickerWithTitle(const std::string& title, int pickerType,
                                                             const std::optional<KKAdrress>& defaultValue,
                                                             AreaCancelBlock onCancel,
                                                             AreaCommitBlock onCommit);
    void initPickerWithTitle(const std::string& title, int pickerType, bool any,
                             const std::optional<KKAdrress>& defaultValue, AreaCancelBlock onCancel,
                             AreaCommitBlock onCommit);
};
