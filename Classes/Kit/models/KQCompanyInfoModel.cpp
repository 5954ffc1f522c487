/*
 * Fetches the signed-in company's profile and converts its text fields between the stored form and
 * the form the screens show. An answer's envelope goes to the caller unparsed; fromAnswer then
 * picks the record out of it through recordElement and maps it. The address and location helpers
 * work on plain text alone, so a form can use them on edited values.
 */
#include "Classes/Kit/models/KQCompanyInfoModel.h"

#include <nlohmann/json.hpp>

#include <array>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"

namespace {

constexpr std::array<const char*, 4> kCertificateStates = {"未登记", "审核中", "已通过", "未通过"};

}  // namespace

void KQCompanyInfoModel::GetCompanyInfo(Loaded loaded, Refused refused, Failed failed) {
    // The account is read at the time of the call, so the headers are built from whatever is
    // stored then; with none stored, a null account is handed on.
    KQBackendRequest::post(
        KQService::Center, "MemberContacts", "GetCompanyInfo",
        KQBackendRequest::accountHeaders(KQAccountTool::account().get()),
        [loaded = std::move(loaded), refused = std::move(refused)](const nlohmann::json& envelope) {
            if (KQBackendRequest::accepted(envelope)) {
                if (loaded) loaded(envelope);
            } else if (refused) {
                refused(envelope);
            }
        },
        [failed = std::move(failed)] {
            if (failed) failed();
        });
}

std::optional<nlohmann::json> KQCompanyInfoModel::recordElement(const nlohmann::json& envelope) {
    if (!envelope.is_object()) return std::nullopt;
    auto list = envelope.find("userInfo");
    // The tests run left to right: back() on an empty array is undefined, so the empty check must
    // come before it.
    if (list == envelope.end() || !list->is_array() || list->empty() || !list->back().is_object())
        return std::nullopt;
    return list->back();
}

std::optional<KQCompanyInfoModel> KQCompanyInfoModel::fromAnswer(const nlohmann::json& envelope) {
    auto element = recordElement(envelope);
    if (!element) return std::nullopt;
    return base::recordFromJson<KQCompanyInfoModel>(*element);
}

std::string KQCompanyInfoModel::regionText(const KKAdrress& address) {
    return address.regionText();
}

std::string KQCompanyInfoModel::addressText(const std::string& region, const std::string& street) {
    return region + " " + street;
}

KQCompanyInfoModel::SplitAddress KQCompanyInfoModel::splitAddress(const std::string& address) {
    const size_t blank = address.find(' ');
    if (blank == std::string::npos) return {std::nullopt, address};
    // Only the first blank splits: "A-B C D" gives region "A-B" and street "C D". A leading blank
    // gives a region that is present but empty.
    return {address.substr(0, blank), address.substr(blank + 1)};
}

std::optional<std::string> KQCompanyInfoModel::locationText(const std::string& latitude,
                                                            const std::string& longitude) {
    const double lat = base::text::doubleValue(latitude);
    const double lon = base::text::doubleValue(longitude);
    // One zero alone is a valid coordinate, so only the pair 0, 0 counts as unset.
    if (lat == 0 && lon == 0) return std::nullopt;
    return locationText(lat, lon);
}

std::string KQCompanyInfoModel::locationText(double latitude, double longitude) {
    // Six decimals come out: 22.5 and 114.05 give "22.500000,114.050000".
    return base::text::format("%lf,%lf", latitude, longitude);
}

std::pair<std::string, std::string> KQCompanyInfoModel::splitLocation(const std::string& location) {
    const std::vector<std::string> pieces = base::text::split(location, ",");
    return {pieces.size() > 0 ? pieces[0] : std::string(), pieces.size() > 1 ? pieces[1] : std::string()};
}

std::string KQCompanyInfoModel::defaultRegionText() {
    return regionText({KKAdrress::kDefaultProvince, KKAdrress::kDefaultCity, KKAdrress::kDefaultDistrict});
}

KKAdrress KQCompanyInfoModel::regionPickerStart(const std::string& region) {
    if (region.empty())
        return {KKAdrress::kDefaultProvince, KKAdrress::kDefaultCity, KKAdrress::kDefaultDistrict};
    return KKAdrress::fromRegionText(region);
}

std::string KQCompanyInfoModel::certificateStateText(const std::string& code) {
    const int32_t state = base::text::intValue(code);
    // Checked before the cast, since a negative state would turn into a huge index.
    if (state < 0 || state >= static_cast<int32_t>(kCertificateStates.size())) return "";
    return kCertificateStates[static_cast<size_t>(state)];
}

bool KQCompanyInfoModel::certificateUploadOffered(const std::string& code) {
    const int32_t state = base::text::intValue(code);
    // An unlisted code such as 7 has no state text yet still offers the upload.
    return state != 1 && state != 2;
}

const std::string& KQCompanyInfoModel::certificateStatus(const std::string& slot) const {
    // Static because a reference is returned and must outlive the call; the other results refer to
    // members and last only as long as the model.
    static const std::string none;
    if (slot == kBusinessLicenseSlot) return BusinessLicenseStatus;
    if (slot == kTaxRegistrationSlot) return TaxRegistrationStatus;
    if (slot == kOrganizationCodeSlot) return OrganizationCodeStatus;
    return none;
}
