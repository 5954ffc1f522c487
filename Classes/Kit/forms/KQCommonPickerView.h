#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

// A one-wheel chooser that fades in over the whole application window, with "取消" and
// "确定" above the wheel. It comes from the nib "KQCommonPickerView" and lives on the
// window from showPickerWithDataArray until its fade-out ends.
class KQCommonPickerView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
  public:
    using CommitBlock = std::function<void(const std::string& value)>;

    static constexpr const char* kNibName = "KQCommonPickerView";
    static constexpr double kFadeDuration = 0.2;

    using ui::View::View;
    std::string className() const override { return "KQCommonPickerView"; }

    // Registers the nib's layout (idempotent).
    static void registerNib();

    // Opens on the row whose text equals selectedText, else on the first row.
    static void showPickerWithDataArray(std::vector<std::string> dataArr, const std::string& selectedText,
                                        CommitBlock onCommit);

    std::weak_ptr<ui::PickerView> pickerView;
    std::vector<std::string> dataArr;
    CommitBlock commitBlock;

    // The nib's two buttons.
    void cancel();
    void commit();

    int numberOfComponentsInPickerView(ui::PickerView& pickerView) override { return 1; }
    int pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, int component) override;
    std::optional<std::string> pickerViewTitleForRowForComponent(ui::PickerView& pickerView, int row,
                                                                 int component) override;

  private:
    void show(ui::View& host);
    void hide();
    bool hiding_ = false;
};
