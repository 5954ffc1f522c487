/*
 * Runs a row of string wheels in which a linked wheel's rows depend on the value chosen just
 * before it. rowsData holds the columns, and the two selected arrays hold one row and one text per
 * column; they are filled by initWithTitle, updated when a wheel is turned and handed over on
 * commit. Wheels are settled from left to right, as listForComponent reads the value of the wheel
 * before. The picker view asks this object for counts and titles through the data source and
 * delegate methods.
 */
#include "Classes/Kit/forms/KKMultiStringPicker.h"

std::shared_ptr<KKMultiStringPicker> KKMultiStringPicker::showPickerWithTitle(
    const std::string& title, std::vector<KKPickerColumn> data, const std::vector<int>& selectedIndex,
    CancelBlock onCancel, CommitBlock onCommit) {
    auto picker = std::make_shared<KKMultiStringPicker>();
    picker->initWithTitle(title, std::move(data), selectedIndex, std::move(onCancel), std::move(onCommit));
    picker->show();
    return picker;
}

void KKMultiStringPicker::initWithTitle(const std::string& title, std::vector<KKPickerColumn> data,
                                        const std::vector<int>& selectedIndex, CancelBlock onCancel,
                                        CommitBlock onCommit) {
    KKPickerAbstract::initWithTitle(title);
    cancelBlock = std::move(onCancel);
    commitBlock = std::move(onCommit);
    rowsData = std::move(data);

    const size_t columns = rowsData.size();
    // Row 0 and an empty text are also what a wheel without rows ends up with.
    selectedRowIndexArray.assign(columns, 0);
    selectedRowValueArray.assign(columns, std::string());
    bool fellBack = false;
    for (size_t i = 0; i < columns; ++i) {
        const auto* list = listForComponent(int(i));
        const int count = list ? int(list->size()) : 0;
        int wanted = i < selectedIndex.size() ? selectedIndex[i] : -1;
        // A linked wheel's wanted row belonged to the list of the value wanted before it.
        const bool linked = std::holds_alternative<KKPickerLinkedColumn>(rowsData[i]);
        if (fellBack && linked) wanted = 0;
        // With wanted rows 3, 40 and 2 and a second wheel of 21 linked rows, 40 is out of range
        // and becomes 0, and a linked third wheel then gets 0 and not 2. An empty list also ends
        // here, since 0 >= 0.
        if (wanted < 0 || wanted >= count) {
            fellBack = true;
            wanted = 0;
        }
        selectedRowIndexArray[i] = wanted;
        // Stored before the next turn of the loop, which looks up a linked list by this text.
        selectedRowValueArray[i] = titleAt(wanted, int(i));
    }

    if (!picker) return;
    picker->reloadAllComponents();
    // The wheels show exactly what a confirm would return.
    for (size_t i = 0; i < columns; ++i) picker->selectRow(selectedRowIndexArray[i], int(i), false);
}

std::shared_ptr<ui::View> KKMultiStringPicker::KKPickerComponentView() {
    auto view = makeComponentView();
    picker =
        std::make_shared<ui::PickerView>(ui::Rect::make(0, 0, view->bounds().size.width, kComponentHeight));
    picker->showsSelectionIndicator = true;
    // The view gets weak references, so the picker and its wheels do not keep each other alive.
    auto self = std::static_pointer_cast<KKMultiStringPicker>(shared_from_this());
    picker->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(self));
    picker->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(self));
    view->addSubview(picker);
    return view;
}

void KKMultiStringPicker::KKPickerCancel() {
    if (cancelBlock) cancelBlock(*this);
    hide();
}

void KKMultiStringPicker::KKPickerCommit() {
    // The callback gets the arrays by reference, so it must copy what it wants to keep.
    if (commitBlock) commitBlock(*this, selectedRowIndexArray, selectedRowValueArray);
    hide();
}

const std::vector<std::string>* KKMultiStringPicker::listForComponent(int component) const {
    if (component < 0 || size_t(component) >= rowsData.size()) return nullptr;
    const auto& column = rowsData[size_t(component)];
    if (const auto* fixed = std::get_if<KKPickerFixedColumn>(&column)) return fixed;
    const auto& linked = std::get<KKPickerLinkedColumn>(column);
    // The first wheel has none before it, so a linked list there has no key and no rows.
    if (component == 0 || size_t(component) > selectedRowValueArray.size()) return nullptr;
    auto it = linked.find(selectedRowValueArray[size_t(component) - 1]);
    return it == linked.end() ? nullptr : &it->second;
}

std::string KKMultiStringPicker::titleAt(int row, int component) const {
    const auto* list = listForComponent(component);
    if (!list || row < 0 || size_t(row) >= list->size()) return {};
    return (*list)[size_t(row)];
}

int KKMultiStringPicker::numberOfComponentsInPickerView(ui::PickerView&) {
    return int(rowsData.size());
}

int KKMultiStringPicker::pickerViewNumberOfRowsInComponent(ui::PickerView&, int component) {
    const auto* list = listForComponent(component);
    return list ? int(list->size()) : 0;
}

std::optional<std::string> KKMultiStringPicker::pickerViewTitleForRowForComponent(ui::PickerView&, int row,
                                                                                  int component) {
    return titleAt(row, component);
}

void KKMultiStringPicker::pickerViewDidSelectRowInComponent(ui::PickerView& pickerView, int row,
                                                            int component) {
    if (component < 0 || size_t(component) >= selectedRowIndexArray.size()) return;
    if (row < 0 || row >= pickerViewNumberOfRowsInComponent(pickerView, component)) return;
    selectedRowIndexArray[size_t(component)] = row;
    selectedRowValueArray[size_t(component)] = titleAt(row, component);
    // Goes left to right: each linked list is found by the value of the wheel before, which the
    // previous pass has just set to its first row, or to empty text when that wheel has no rows.
    for (size_t next = size_t(component) + 1; next < rowsData.size(); ++next) {
        pickerView.reloadComponent(int(next));
        selectedRowIndexArray[next] = 0;
        selectedRowValueArray[next] = titleAt(0, int(next));
        pickerView.selectRow(0, int(next), true);
    }
}
