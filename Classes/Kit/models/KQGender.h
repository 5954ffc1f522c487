#pragma once

#include <optional>
#include <string>

// A person's gender as the screens write it. The backend sends "1" for male and "0" for
// female; what an empty or unknown value reads as is not the same on every screen, so each of
// the two readings is written here once, and a screen takes the one its description gives it.
namespace KQGender {

inline constexpr char kMale[] = "男";
inline constexpr char kFemale[] = "女";

// "1" reads 男, anything else (absent, empty, unknown) 女: the company's resume rows (the
// resume search results, the collected, received, pending and all resumes, a position's
// resumes, applicant and interview management) and the seeker's personal-information form.
[[nodiscard]] inline std::string maleOnlyForOne(const std::optional<std::string>& gender) {
    return gender == "1" ? kMale : kFemale;
}

// "0" reads 女, anything else (absent, empty, unknown) 男: the resume's head view, the
// resume overview and the resume rows of the seeker's home tab.
[[nodiscard]] inline std::string femaleOnlyForZero(const std::optional<std::string>& gender) {
    return gender == "0" ? kFemale : kMale;
}

}  // namespace KQGender
