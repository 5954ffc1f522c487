/*
 * Judges whether a message asks for a rating by parsing the JSON in its text's extra on each call,
 * and leaves the rating's id in evaluateId as a side effect. Both initialisers clear that state,
 * so a model filled again carries nothing over from the message before.
 */
#include "im/kit/conversation/VXCustomServiceMessageModel.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "im/client/VXTextMessage.h"

namespace {

// "robotEva" as true: a true boolean, a non-zero number, or a text beginning (after blanks) with
// Y, y, T, t or a digit 1 to 9.
bool readsAsTrue(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i == s.size()) return false;
        const char c = s[i];
        // Only the first character after the blanks counts: " yes" and "10" read as true, "no",
        // "0" and "01" as false.
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

}  // namespace

void VXCustomServiceMessageModel::initWithMessage(const VXMessage& message) {
    VXMessageModel::initWithMessage(message);
    ignoreEvaluate = false;
    evaluateId.reset();
}

void VXCustomServiceMessageModel::initWithMessage(const VXMessageModel& model) {
    VXMessageModel::initWithMessage(model);
    ignoreEvaluate = false;
    evaluateId.reset();
}

bool VXCustomServiceMessageModel::isNeedEvaluate() {
    if (conversationType != 5 || ignoreEvaluate || messageDirection != 2) return false;
    const auto* text = dynamic_cast<const VXTextMessage*>(content.get());
    if (!text || !text->extra) return false;
    // With exceptions turned off, malformed JSON comes back as a discarded value and simply means
    // no rating.
    const nlohmann::json extra = nlohmann::json::parse(*text->extra, nullptr, false);
    if (extra.is_discarded() || !extra.is_object()) return false;
    const auto eva = extra.find("robotEva");
    if (eva == extra.end() || !readsAsTrue(*eva)) return false;
    const auto sid = extra.find("sid");
    if (sid != extra.end() && sid->is_string()) {
        evaluateId = sid->get<std::string>();
    } else {
        // A missing or non-text sid still allows a rating, but an id from an earlier call must not
        // remain.
        evaluateId.reset();
    }
    return true;
}
