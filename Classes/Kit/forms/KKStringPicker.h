/*
 * Lets the user pick one string and hands its row index and text to a callback. The class is the
 * data source and delegate of its own wheel: rowsData answers the wheel's questions, and
 * selectedRowIndex records what it reports. Rows are looked up at the time of each question, so a
 * change to rowsData needs a reload of the wheel.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KKPickerAbstract.h"
#include "platform/ui/PickerView.h"

// One wheel of strings in the sliding toolbar panel.
class KKStringPicker : public KKPickerAbstract,
                       public ui::PickerViewDataSource,
                       public ui::PickerViewDelegate {
  public:
    using CancelBlock = std::function<void(KKStringPicker& picker)>;
    using CommitBlock = std::function<void(KKStringPicker& picker, int index, const std::string& value)>;

    std::string className() const override { return "KKStringPicker"; }

    // selectedIndex outside the rows starts the wheel on its first row.
    static std::shared_ptr<KKStringPicker> showPickerWithTitle(const std::string& title,
                                                               std::vector<std::string> data,
                                                               int selectedIndex, CancelBlock onCancel,
                                                               CommitBlock onCommit);
    void initPickerWithTitle(const std::string& title, std::vector<std::string> data, int selectedIndex,
                             CancelBlock onCancel, CommitBlock onCommit);

    // Null until initWithTitle has asked for the component view.
    std::shared_ptr<ui::PickerView> picker;
    // Either block may be empty; its button then just hides the picker.
    CancelBlock cancelBlock;
    CommitBlock commitBlock;
    std::vector<std::string> rowsData;
    // Stays 0 for an empty list too, so check it against rowsData before indexing.
    int selectedRowIndex = 0;

    std::shared_ptr<ui::View> KKPickerComponentView() override;
    void KKPickerCancel() override;
    void KKPickerCommit() override;

    int numberOfComponentsInPickerView(ui::PickerView& pickerView) override { return 1; }
    int pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, int component) override;
    std::optional<std::string> pickerViewTitleForRowForComponent(ui::PickerView& pickerView, int row,
                                                                 int component) override;
    void pickerViewDidSelectRowInComponent(ui::PickerView& pickerView, int row, int component) override;
};
