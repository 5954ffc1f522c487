/*
 * Builds a place picker on top of KKMultiStringPicker. The area lists are read from property lists
 * in the main bundle, the default place is turned into row indexes, and both go to initWithTitle
 * with callbacks that turn the chosen strings into a KKAdrress. The province list is a fixed
 * column; cities are linked to the chosen province and districts to the chosen city, so a wheel's
 * contents come from the value before it. A list that cannot be read becomes an empty column, and
 * no error is reported.
 */
#include "Classes/Kit/forms/KKAreaPicker.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"

namespace {

std::optional<nlohmann::json> readAreaList(const std::string& name, bool any) {
    auto path = base::Bundle::main().pathForResource(any ? name + "_Any" : name, "plist");
    if (!path) return std::nullopt;
    return base::readPropertyList(*path);
}

// Non-text entries keep their place as empty rows, so that indexes still line up.
KKPickerFixedColumn stringsOf(const nlohmann::json& array) {
    KKPickerFixedColumn rows;
    if (!array.is_array()) return rows;
    rows.reserve(array.size());
    for (const auto& item : array) rows.push_back(item.is_string() ? item.get<std::string>() : std::string());
    return rows;
}

KKPickerFixedColumn readFixed(const std::string& name, bool any) {
    auto list = readAreaList(name, any);
    return list ? stringsOf(*list) : KKPickerFixedColumn{};
}

KKPickerLinkedColumn readLinked(const std::string& name, bool any) {
    KKPickerLinkedColumn linked;
    auto list = readAreaList(name, any);
    // A linked list must be a dictionary from a value of the wheel before to an array of rows; a
    // key whose value is no array keeps its entry with no rows.
    if (!list || !list->is_object()) return linked;
    for (const auto& [key, value] : list->items()) linked.emplace(key, stringsOf(value));
    return linked;
}

// -1 (out of range: the wheel starts at its first row) when the value is not listed.
int indexOf(const KKPickerFixedColumn* list, const std::string& value) {
    if (!list) return -1;
    auto it = std::find(list->begin(), list->end(), value);
    return it == list->end() ? -1 : int(it - list->begin());
}

const KKPickerFixedColumn* lookup(const KKPickerLinkedColumn& linked, const std::string& key) {
    auto it = linked.find(key);
    return it == linked.end() ? nullptr : &it->second;
}

}  // namespace

std::shared_ptr<KKAreaPicker> KKAreaPicker::showPickerWithTitle(const std::string& title, int pickerType,
                                                                bool any,
                                                                const std::optional<KKAdrress>& defaultValue,
                                                                AreaCancelBlock onCancel,
                                                                AreaCommitBlock onCommit) {
    // The picker must be owned by a shared_ptr before its views are built, because
    // KKPickerComponentView calls shared_from_this.
    auto picker = std::make_shared<KKAreaPicker>();
    picker->initPickerWithTitle(title, pickerType, any, defaultValue, std::move(onCancel),
                                std::move(onCommit));
    picker->show();
    return picker;
}

std::shared_ptr<KKAreaPicker> KKAreaPicker::showPickerWithTitle(const std::string& title, int pickerType,
                                                                const std::optional<KKAdrress>& defaultValue,
                                                                AreaCancelBlock onCancel,
                                                                AreaCommitBlock onCommit) {
    return showPickerWithTitle(title, pickerType, false, defaultValue, std::move(onCancel),
                               std::move(onCommit));
}

void KKAreaPicker::initPickerWithTitle(const std::string& title, int pickerType, bool any,
                                       const std::optional<KKAdrress>& defaultValue, AreaCancelBlock onCancel,
                                       AreaCommitBlock onCommit) {
    std::vector<KKPickerColumn> data;
    KKPickerFixedColumn provinces = readFixed("KKPickerProvice", any);
    KKPickerLinkedColumn cities;
    KKPickerLinkedColumn areas;
    // For pickerType 0 both maps stay empty, so a default city is looked up in vain and its -1
    // stands for a wheel that is not there; initWithTitle reads only as many wanted rows as there
    // are columns.
    if (pickerType != 0) cities = readLinked("KKPickerCity", any);
    if (pickerType != 0 && pickerType != 1) areas = readLinked("KKPickerArea", any);

    // The indexes are worked out before the lists are moved into data below. The chain stops at
    // the first absent part, so a district without a city is not looked at, and wheels without an
    // entry start at their first row.
    std::vector<int> wanted;
    if (defaultValue && defaultValue->provice) {
        wanted.push_back(indexOf(&provinces, *defaultValue->provice));
        if (defaultValue->city) {
            wanted.push_back(indexOf(lookup(cities, *defaultValue->provice), *defaultValue->city));
            if (defaultValue->area) {
                wanted.push_back(indexOf(lookup(areas, *defaultValue->city), *defaultValue->area));
            }
        }
    }

    data.emplace_back(std::move(provinces));
    if (pickerType != 0) data.emplace_back(std::move(cities));
    if (pickerType != 0 && pickerType != 1) data.emplace_back(std::move(areas));

    // The picker passes itself to these; they hold nothing of it.
    CancelBlock cancel = [onCancel = std::move(onCancel)](KKMultiStringPicker& picker) {
        if (onCancel) onCancel(static_cast<KKAreaPicker&>(picker));
    };
    CommitBlock commit = [onCommit = std::move(onCommit)](KKMultiStringPicker& picker,
                                                          const std::vector<int>&,
                                                          const std::vector<std::string>& values) {
        KKAdrress address;
        // One value arrives per wheel, so pickerType 1 leaves area absent, while a district wheel
        // without rows gives an area that is present but empty.
        if (values.size() > 0) address.provice = values[0];
        if (values.size() > 1) address.city = values[1];
        if (values.size() > 2) address.area = values[2];
        if (onCommit) onCommit(static_cast<KKAreaPicker&>(picker), address);
    };
    initWithTitle(title, std::move(data), wanted, std::move(cancel), std::move(commit));
}
