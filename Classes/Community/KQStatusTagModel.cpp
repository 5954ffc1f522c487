/*
 * Reads the community's status tags, puts them in display order and converts between marked tags
 * and a bit mask. The order that storeOrder saves for a user is what storedOrder reads back, in
 * the form merged takes. select marks tags from a mask, and choiceOf turns the marks into a mask
 * and a line of names.
 */
#include "Classes/Community/KQStatusTagModel.h"

#include <boost/describe.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

#include "platform/base/RecordMapper.h"
#include "platform/base/UserDefaults.h"

// isSelected is left out, so the mapper does not touch it.
BOOST_DESCRIBE_STRUCT(KQStatusTagModel, (), (ID, TagId, TagName, ImgPath, IsForceDisplay))

namespace {

// The whole text must be a number in range: "", "12a" and an overflowing value all give 0.
int64_t statusTagNumber(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end ? value : 0;
}

}  // namespace

int64_t KQStatusTagModel::mask() const {
    // A negative id would set many bits at once in an OR, as -1 sets all of them, so it counts as
    // 0.
    return std::max<int64_t>(statusTagNumber(TagId), 0);
}

bool KQStatusTagModel::isForced() const {
    return statusTagNumber(IsForceDisplay) == 1;
}

std::vector<KQStatusTagModel> KQStatusTagModel::fromRecords(const nlohmann::json& records) {
    std::vector<KQStatusTagModel> tags;
    if (!records.is_array()) return tags;
    for (const auto& record : records)
        if (record.is_object()) tags.push_back(base::recordFromJson<KQStatusTagModel>(record));
    return tags;
}

std::vector<KQStatusTagModel> KQStatusTagModel::merged(const std::vector<KQStatusTagModel>& forced,
                                                       const std::vector<KQStatusTagModel>& mine,
                                                       std::vector<std::string> storedOrder) {
    std::vector<KQStatusTagModel> result = forced;
    auto listed = [](const std::vector<KQStatusTagModel>& tags, const std::string& id) {
        return std::find_if(tags.begin(), tags.end(), [&](const auto& tag) { return tag.TagId == id; });
    };
    // With 1 forced, 2, 4 and 8 as the user's and a stored order of 8, 1, 16, 2, this leaves 8, 2;
    // the next step appends 4, and the result is 1, 8, 2, 4.
    std::erase_if(storedOrder, [&](const std::string& id) {
        return listed(forced, id) != forced.end() || listed(mine, id) == mine.end();
    });
    for (const auto& tag : mine)
        if (std::find(storedOrder.begin(), storedOrder.end(), tag.TagId) == storedOrder.end())
            storedOrder.push_back(tag.TagId);
    // Each id left is found in mine, by the filter or by the loop above, so the iterator can be
    // dereferenced.
    for (const auto& id : storedOrder) result.push_back(*listed(mine, id));
    return result;
}

std::vector<std::string> KQStatusTagModel::storedOrder(const std::string& userId) {
    std::vector<std::string> order;
    const auto stored = base::UserDefaults::suite(userId)->objectForKey(kOrderKey);
    if (!stored || !stored->is_array()) return order;
    for (const auto& id : *stored)
        if (id.is_string()) order.push_back(id.get<std::string>());
    return order;
}

void KQStatusTagModel::storeOrder(const std::string& userId, const std::vector<KQStatusTagModel>& tags) {
    nlohmann::json order = nlohmann::json::array();
    // Forced tags are not stored because merged puts them first in any case.
    for (const auto& tag : tags)
        if (!tag.isForced()) order.push_back(tag.TagId);
    base::UserDefaults::suite(userId)->setObject(order, kOrderKey);
}

int64_t KQStatusTagModel::maskOf(const std::vector<KQStatusTagModel>& tags, bool forcedToo) {
    int64_t mask = 0;
    for (const auto& tag : tags)
        if (forcedToo || !tag.isForced()) mask |= tag.mask();
    return mask;
}

void KQStatusTagModel::select(std::vector<KQStatusTagModel>& tags, int64_t mask) {
    // Marks are cleared as well as set, and a tag whose mask is 0 is never marked.
    for (auto& tag : tags) tag.isSelected = (tag.mask() & mask) != 0;
}

// Marked tags with ids 1 and 4 give the mask 5 and both names with "/" between them.
KQStatusTagModel::Choice KQStatusTagModel::choiceOf(const std::vector<KQStatusTagModel>& tags) {
    Choice choice;
    for (const auto& tag : tags) {
        if (!tag.isSelected) continue;
        choice.mask |= tag.mask();
        if (!choice.names.empty()) choice.names += "/";
        choice.names += tag.TagName;
    }
    return choice;
}
