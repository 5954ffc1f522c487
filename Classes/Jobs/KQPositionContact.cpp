#include "Classes/Jobs/KQPositionContact.h"

namespace KQPositionContact {

std::vector<std::string> splitNumbers(std::string_view) {
    return {};
}

std::optional<std::string> telURL(std::string_view) {
    return std::nullopt;
}

bool dial(std::string_view) {
    return false;
}

std::string shareLink(const KQAccount*, std::string_view, std::string_view) {
    return {};
}

ShareTexts shareTexts(std::string_view, std::string_view, std::string_view, const std::string&) {
    return {};
}

void share(const std::shared_ptr<ui::ViewController>&, const ShareTexts&) {}

}  // namespace KQPositionContact
