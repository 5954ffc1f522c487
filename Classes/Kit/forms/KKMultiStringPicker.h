#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Classes/Kit/forms/KKPickerAbstract.h"
#include "platform/ui/PickerView.h"

// One wheel of a KKMultiStringPicker: a fixed list, or a list that follows the wheel before
// it (keyed by the value chosen there).
using KKPickerFixedColumn = std::vector<std::string>;
using KKPickerLinkedColumn = std::map<std::string, std::vector<std::string>>;
using KKPickerColumn = std::variant<KKPickerFixedColumn, KKPickerLinkedColumn>;

// Linked wheels of strings: turning a wheel reloads every wheel after it and sets them to
// their first rows, so that each value always belongs to the one before it.
class KKMultiStringPicker : public KKPickerAbstract,
                            public ui::PickerViewDataSource,
                            public ui::PickerViewDelegate {
  public:
    using CancelBlock = std::function<void(KKMultiStringPicker& picker)>;
    using CommitBlock = std::function<void(KKMultiStringPicker& picker, const std::vector<int>& indexes,
                                           const std::vector<std::string>& values)>;

    std::string className() const override { return "KKMultiStringPicker"; }

    // selectedIndex: the wanted row per wheel; a missing or out-of-range one gives the
    // first row, and so do the linked wheels after it (their wanted rows belonged to
    // another list).
    static std::shared_ptr<KKMultiStringPicker> showPickerWithTitle(const std::string& title,
                                                                    std::vector<KKPickerColumn> data,
                                                                    const std::vector<int>& selectedIndex,
                                                                    CancelBlock onCancel,
                                                                    CommitBlock onCommit);
    using KKPickerAbstract::initWithTitle;
    void initWithTitle(const std::string& title, std::vector<KKPickerColumn> data,
                       const std::vector<int>& selectedIndex, CancelBlock onCancel, CommitBlock onCommit);

    std::shared_ptr<ui::PickerView> picker;
    CancelBlock cancelBlock;
    CommitBlock commitBlock;
    std::vector<KKPickerColumn> rowsData;
    std::vector<int> selectedRowIndexArray;
    std::vector<std::string> selectedRowValueArray;

    std::shared_ptr<ui::View> KKPickerComponentView() override;
    void KKPickerCancel() override;
    void KKPickerCommit() override;

    int numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    int pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, int component) override;
    std::optional<std::string> pickerViewTitleForRowForComponent(ui::PickerView& pickerView, int row,
                                                                 int component) override;
    void pickerViewDidSelectRowInComponent(ui::PickerView& pickerView, int row, int component) override;

  protected:
    // The list the wheel shows now: a linked wheel's list for the value chosen before it.
    // nullptr when there is none.
    const std::vector<std::string>* listForComponent(int component) const;
    std::string titleAt(int row, int component) const;
};
