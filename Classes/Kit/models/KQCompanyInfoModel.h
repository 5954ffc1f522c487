#pragma once

#include <boost/describe/class.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Classes/Kit/forms/KKAdrress.h"

// The company's profile as the centre service hands it out (the last element of the company
// information answer's `userInfo`), filled by property name. The screens that show or edit the
// profile, and the posting form that takes its contact data as defaults, share the request and
// the text rules below, so that each encoding is written once.
struct KQCompanyInfoModel {
    // Certificate review states: a state code, read as an integer (see certificateStateText).
    std::string BusinessLicenseStatus;
    std::string CompanyName;
    std::string Website;
    int64_t CompanyId = 0;
    std::string CreateDateTime;
    std::string Tel;
    std::string City;
    std::string HeadMan;
    std::string TaxRegistrationStatus;
    std::string Fax;
    // The logo's URL.
    std::string Path;
    // Region text, one blank, street text (see splitAddress).
    std::string Address;
    // Decimal degrees as the map picker returns them; "0" or empty when no place is set.
    std::string Longitude;
    std::string Province;
    std::string District;
    std::string CompanyInformation;
    std::string ThreeCardAll;
    std::string Email;
    std::string CompanyType;
    std::string CompanySize;
    std::string CompanyIdea;
    std::string OrganizationCodeStatus;
    std::string Latitude;
    std::string IsSecrecy;

    // --- The request.
    // Called with the decoded envelope when the status is "1".
    using Loaded = std::function<void(const nlohmann::json& envelope)>;
    // Called with the decoded envelope of any other status.
    using Refused = std::function<void(const nlohmann::json& envelope)>;
    using Failed = std::function<void()>;
    // Asks the centre service for the signed-in company's profile ("userId", "userPwd").
    // Exactly one block runs, once, on the main queue; absent blocks are skipped.
    static void GetCompanyInfo(Loaded loaded, Refused refused, Failed failed);
    // The record element of an answer: the last element of `userInfo`; nothing when the list is
    // absent or empty (or its last element is no object).
    [[nodiscard]] static std::optional<nlohmann::json> recordElement(const nlohmann::json& envelope);
    // The record of an answer, mapped from recordElement.
    [[nodiscard]] static std::optional<KQCompanyInfoModel> fromAnswer(const nlohmann::json& envelope);

    // --- Address: "region street", split at the first blank.
    // What the area picker yields: "province-city-district", or "province-city" without a district.
    [[nodiscard]] static std::string regionText(const KKAdrress& address);
    // The text sent as `Address` (and as a position's `PostCity`).
    [[nodiscard]] static std::string addressText(const std::string& region, const std::string& street);
    struct SplitAddress {
        // Absent when the address holds no blank: the shown region text stays as it was.
        std::optional<std::string> region;
        std::string street;
    };
    [[nodiscard]] static SplitAddress splitAddress(const std::string& address);

    // --- Location: "%lf,%lf" of latitude then longitude.
    // Nothing when both read 0 (empty included): the shown location stays as it was.
    [[nodiscard]] static std::optional<std::string> locationText(const std::string& latitude,
                                                                 const std::string& longitude);
    [[nodiscard]] static std::string locationText(double latitude, double longitude);
    // The first and second piece at ","; a missing piece is empty.
    [[nodiscard]] static std::pair<std::string, std::string> splitLocation(const std::string& location);

    // --- Region picker: where the province, city and district wheels start.
    // The shown text that stands for a region never filled.
    static constexpr const char* kUnfilledRegion = "未填写";
    // The default region text: Luohu in Shenzhen.
    [[nodiscard]] static std::string defaultRegionText();
    // The wheels' start for a region text: its "-"-separated parts; the default place for an
    // empty text; no place for more than three parts.
    [[nodiscard]] static KKAdrress regionPickerStart(const std::string& region);

    // --- Certificates.
    // Slot codes, sent as `fileFlag` and as the upload part's name.
    static constexpr const char* kBusinessLicenseSlot = "2";
    static constexpr const char* kTaxRegistrationSlot = "3";
    static constexpr const char* kOrganizationCodeSlot = "4";
    // "未登记", "审核中", "已通过", "未通过" for 0 to 3; "" for any other code.
    [[nodiscard]] static std::string certificateStateText(const std::string& code);
    // Codes 1 (under review) and 2 (accepted) lock the slot's upload; the others offer it.
    [[nodiscard]] static bool certificateUploadOffered(const std::string& code);
    // The status text of a slot code; "" for an unknown slot.
    [[nodiscard]] const std::string& certificateStatus(const std::string& slot) const;
};

BOOST_DESCRIBE_STRUCT(KQCompanyInfoModel, (),
                      (BusinessLicenseStatus, CompanyName, Website, CompanyId, CreateDateTime, Tel, City, HeadMan,
                       TaxRegistrationStatus, Fax, Path, Address, Longitude, Province, District,
                       CompanyInformation, ThreeCardAll, Email, CompanyType, CompanySize, CompanyIdea,
                       OrganizationCodeStatus, Latitude, IsSecrecy))
