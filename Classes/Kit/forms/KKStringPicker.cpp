/*
 * Fills the sliding panel with one wheel and reports the chosen row through callbacks.
 * initWithTitle calls back into KKPickerComponentView, which creates the wheel while rowsData is
 * still empty; the rows are stored afterwards and the wheel is reloaded. From then on the wheel
 * asks this object for its rows and reports selections into selectedRowIndex, which the commit
 * button reads.
 */
#include "Classes/Kit/forms/KKStringPicker.h"

std::shared_ptr<KKStringPicker> KKStringPicker::showPickerWithTitle(const std::string& title,
                                                                    std::vector<std::string> data,
                                                                    int selectedIndex, CancelBlock onCancel,
                                                                    CommitBlock onCommit) {
    auto picker = std::make_shared<KKStringPicker>();
    picker->initPickerWithTitle(title, std::move(data), selectedIndex, std::move(onCancel),
                                std::move(onCommit));
    picker->show();
    return picker;
}

void KKStringPicker::initPickerWithTitle(const std::string& title, std::vector<std::string> data,
                                         int selectedIndex, CancelBlock onCancel, CommitBlock onCommit) {
    initWithTitle(title);
    cancelBlock = std::move(onCancel);
    commitBlock = std::move(onCommit);
    rowsData = std::move(data);
    // The reload must come before selectRow, since until then the wheel was set up with no rows.
    if (picker) picker->reloadAllComponents();
    // With three rows, 2 is accepted, while 3 or -1 falls back to 0.
    if (selectedIndex >= 0 && size_t(selectedIndex) < rowsData.size()) {
        if (picker) picker->selectRow(selectedIndex, 0, false);
        selectedRowIndex = selectedIndex;
    } else {
        selectedRowIndex = 0;
    }
}

std::shared_ptr<ui::View> KKStringPicker::KKPickerComponentView() {
    auto view = makeComponentView();
    picker =
        std::make_shared<ui::PickerView>(ui::Rect::make(0, 0, view->bounds().size.width, kComponentHeight));
    picker->showsSelectionIndicator = true;
    // The picker owns the wheel, so the wheel gets weak references back; shared_from_this needs
    // the picker to be held by a shared_ptr already.
    auto self = std::static_pointer_cast<KKStringPicker>(shared_from_this());
    picker->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(self));
    picker->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(self));
    view->addSubview(picker);
    return view;
}

void KKStringPicker::KKPickerCancel() {
    // The block runs before hide, so the picker is still on the window and isHiding is still false
    // inside it.
    if (cancelBlock) cancelBlock(*this);
    hide();
}

void KKStringPicker::KKPickerCommit() {
    // An empty list confirms row 0 with an empty text rather than reading past the end.
    const bool inRange = selectedRowIndex >= 0 && size_t(selectedRowIndex) < rowsData.size();
    if (commitBlock)
        commitBlock(*this, selectedRowIndex, inRange ? rowsData[size_t(selectedRowIndex)] : std::string());
    hide();
}

int KKStringPicker::pickerViewNumberOfRowsInComponent(ui::PickerView&, int) {
    return int(rowsData.size());
}

std::optional<std::string> KKStringPicker::pickerViewTitleForRowForComponent(ui::PickerView&, int row, int) {
    if (row < 0 || size_t(row) >= rowsData.size()) return std::string();
    return rowsData[size_t(row)];
}

void KKStringPicker::pickerViewDidSelectRowInComponent(ui::PickerView&, int row, int) {
    // A row outside the list is ignored, which keeps the last valid choice.
    if (row >= 0 && size_t(row) < rowsData.size()) selectedRowIndex = row;
}
