#pragma once

#include <boost/describe/class.hpp>
#include <nlohmann/json_fwd.hpp>

#include <string>

// The seeker's personal information as MemberContacts/GetUserInfo answers it, and as the
// personal-information form edits it: each field is named as its JSON key. The backend writes
// "未填写" for a field the seeker never filled.
struct KQPersonalInfo {
    std::string RealName;
    // "1" male, any other value female.
    std::string Gender;
    // "yyyy-MM-dd".
    std::string Birthday;
    std::string Phone;
    // Native place: province, city and district joined by "-", or province and city.
    std::string NativeLand;
    // One text of the job-hunting status list.
    std::string JobStatus;
    // Place of residence, written as NativeLand.
    std::string Living;
    // One text of the work-experience list.
    std::string WorkYears;
    // One text of the education list.
    std::string EducationalBackground;
    // One text of the document-type list.
    std::string CardType;
    std::string CardId;
    std::string Email;
    // One text of the salary list.
    std::string Salary;
    // One text of the marital-status list.
    std::string MaritalStatus;
    std::string SelfIntroduction;
    // Read with the rest; the form neither shows nor sends it.
    std::string CompanyName;
    // Companies that view the resume are not offered the phone number.
    bool IsSecrecy = false;

    // The record of an answer's userInfo element, mapped by key (missing keys stay empty).
    [[nodiscard]] static KQPersonalInfo fromJson(const nlohmann::json& record);
};

BOOST_DESCRIBE_STRUCT(KQPersonalInfo, (),
                      (RealName, Gender, Birthday, Phone, NativeLand, JobStatus, Living, WorkYears,
                       EducationalBackground, CardType, CardId, Email, Salary, MaritalStatus,
                       SelfIntroduction, CompanyName, IsSecrecy))
