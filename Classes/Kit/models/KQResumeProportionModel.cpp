/*
 * Fills the counts record from JSON and cuts its counter texts at their slashes.
 */
#include "Classes/Kit/models/KQResumeProportionModel.h"

#include "platform/base/RecordMapper.h"

KQResumeProportionModel KQResumeProportionModel::fromJson(const nlohmann::json& object) {
    if (!object.is_object()) return {};
    return base::recordFromJson<KQResumeProportionModel>(object);
}

// Without a slash find() gives npos, and substr(0, npos) is the whole text.
std::optional<std::string> KQResumeProportionModel::numberPart(const std::optional<std::string>& counter) {
    if (!counter) return std::nullopt;
    return counter->substr(0, counter->find('/'));
}

// Searches from the end, so "3/a/b" gives "b" here while numberPart() gives "3"; a trailing slash
// gives an empty text.
std::optional<std::string> KQResumeProportionModel::textPart(const std::optional<std::string>& counter) {
    if (!counter) return std::nullopt;
    const auto slash = counter->rfind('/');
    if (slash == std::string::npos) return *counter;
    return counter->substr(slash + 1);
}
