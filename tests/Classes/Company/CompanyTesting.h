#pragma once

// The company screens' backend calls, all to the centre's controller "MemberContacts".
inline constexpr const char* kMemberController = "MemberContacts";
inline constexpr const char* kCompanyInfoLoad = "GetCompanyInfo";
inline constexpr const char* kCertificateUpload = "UpdateCompanyCertificationV2";
inline constexpr const char* kPortraitUpload = "UpdateHeadPortraitV2";
inline constexpr const char* kRefreshAll = "UpdateAllJobUp";
