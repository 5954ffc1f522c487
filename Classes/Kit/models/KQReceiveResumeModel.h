#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQEduModel.h"
#include "Classes/Kit/models/KQInterviewInfoModel.h"
#include "Classes/Kit/models/KQWorkExperienceModel.h"

// A job seeker's resume, the one record of it in the app: the seeker's full resume, the
// company's lists and details of received resumes and the popular talents all fill it by
// property name (the field names are the answers' keys). No answer carries every key; what an
// answer lacks stays absent. Texts are stored as they arrive.
//
// The fields come in two declarations, in the record's order, because one declaration describes
// at most 52 members; only KQReceiveResumeModel below is used.
struct KQReceiveResumeFields {
    // The entry in the answer that delivered it; company-side answers mean the application.
    std::optional<std::string> ID;
    // A second portrait address: see getHeadPath().
    std::optional<std::string> OuiPath;
    std::optional<std::string> headPath;
    // The portrait of the full resume.
    std::optional<std::string> Path;
    // "yyyy-MM-dd".
    std::optional<std::string> Birthday;
    std::optional<std::string> CardId;
    std::optional<std::string> CardType;
    std::optional<std::string> CompanyName;
    std::optional<std::string> EducationalBackground;
    std::optional<std::string> Email;
    std::optional<std::string> FromUserId;
    // Raw twin of `Gender`: see getGender().
    std::optional<std::string> gender;
    // The company has invited the seeker to an interview already.
    bool IsInvite = false;
    std::optional<std::string> JobStatus;
    // Province, city and district joined by "-".
    std::optional<std::string> Living;
    std::optional<std::string> MaritalStatus;
    std::optional<std::string> NativeLand;
    std::optional<std::string> Phone;
    int32_t PositionManagementId = 0;
    // The position the resume was sent for, or the wanted one in the seeker's own resume.
    std::optional<std::string> PostName;
    std::optional<std::string> RealName;
    // The expected salary: an amount and a unit that begins with "元" ("8000元/月").
    std::optional<std::string> Salary;
    std::optional<std::string> SelfIntroduction;
    std::optional<std::string> Signature;
    std::optional<std::string> ToCompanyId;
    std::optional<std::string> JobType;
    std::optional<std::string> WorkYears;
    std::optional<std::string> CreateDateTime;
};

BOOST_DESCRIBE_STRUCT(KQReceiveResumeFields, (),
                      (ID, OuiPath, headPath, Path, Birthday, CardId, CardType, CompanyName,
                       EducationalBackground, Email, FromUserId, gender, IsInvite, JobStatus, Living,
                       MaritalStatus, NativeLand, Phone, PositionManagementId, PostName, RealName, Salary,
                       SelfIntroduction, Signature, ToCompanyId, JobType, WorkYears, CreateDateTime))

// Some answers name the seeker's id by another key, and some spell the gender key with a capital
// letter. Screens read those through the getters below (getUserId() ...), never through the raw
// fields, and store the gender with setGender().
struct KQReceiveResumeModel : KQReceiveResumeFields {
    std::optional<std::vector<KQEduModel>> educationInfo;
    std::optional<std::vector<KQWorkExperienceModel>> workExperienceInfo;
    // Marks kept by screens, never in an answer.
    bool IsSelected = false;
    bool isRead = false;
    std::optional<std::string> UserId;
    // "1" male, "0" female.
    std::optional<std::string> Gender;
    // An interview already arranged.
    std::optional<std::string> InterviewTime;
    std::optional<std::string> PostPhone;
    std::optional<std::string> PostAddress;
    std::optional<std::string> ToUserId;
    std::optional<std::string> DisplayTag;
    // Wanted work area, wanted position class and arrival time of the job intention.
    std::optional<std::string> Area;
    // The seeker keeps the phone number private.
    bool IsSecrecy = false;
    bool IsCollect = false;
    // The company has not opened this entry yet.
    bool EnterpriseUnreadStatus = false;
    std::optional<std::string> DutyTime;
    std::optional<std::string> LoginName;
    std::optional<std::string> Position;
    std::optional<std::string> TelPhone;
    std::optional<std::vector<KQInterviewInfoModel>> intervieInfo;
    // The self-evaluation of the job intention.
    std::optional<std::string> ObjSelfIntroduction;
    // Processing state at the company, "0" to "9".
    std::optional<std::string> Status;
    std::optional<std::string> PositionId;
    std::optional<std::string> ResumeCreateDate;
    // The processing state as display text.
    std::optional<std::string> DisposeStatus;

    // The seeker's id whichever key the answer used: each getter tries its own field first, then
    // the other two (UserId, ToUserId, FromUserId in that order). Only absence falls back: an
    // empty id counts as present.
    [[nodiscard]] std::optional<std::string> getUserId() const;
    [[nodiscard]] std::optional<std::string> getToUserId() const;
    [[nodiscard]] std::optional<std::string> getFromUserId() const;
    // `headPath` unless it is absent or empty, then `OuiPath` as it is.
    [[nodiscard]] std::optional<std::string> getHeadPath() const;
    // The gender stored last under either key ("Gender" wins when one answer carries both, as it
    // is filled after "gender").
    [[nodiscard]] std::optional<std::string> getGender() const;
    void setGender(std::optional<std::string> value);

    // The salary as the company's resume cells show it: a yearly amount in units of ten thousand
    // (50000元/年 -> 5万元/年); every other text, and an absent one, unchanged.
    [[nodiscard]] std::optional<std::string> FormatSalary() const;
    [[nodiscard]] static std::optional<std::string> formatSalary(const std::optional<std::string>& salary);
};

BOOST_DESCRIBE_STRUCT(KQReceiveResumeModel, (KQReceiveResumeFields),
                      (educationInfo, workExperienceInfo, IsSelected, isRead, UserId, Gender, InterviewTime,
                       PostPhone, PostAddress, ToUserId, DisplayTag, Area, IsSecrecy, IsCollect,
                       EnterpriseUnreadStatus, DutyTime, LoginName, Position, TelPhone, intervieInfo,
                       ObjSelfIntroduction, Status, PositionId, ResumeCreateDate, DisposeStatus))
