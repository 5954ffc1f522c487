#pragma once

// The backend action answering the seeker's full resume (controller "HomeContacts").
inline constexpr const char* kResumeLoad = "GetClientCVInformation";
