#pragma once

#include <boost/describe/class.hpp>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// The counts of the two "me" tabs (the seeker's and the company's), filled by property name
// from the last element of the counts answer's userInfo. The three counters are texts "n/d":
// the number before the first "/", the text beside it after the last "/".
struct KQResumeProportionModel {
    std::optional<std::string> WaitHandle;
    std::optional<std::string> Intervie;
    std::optional<std::string> ResumeBank;
    // The badge count of the "me" tab.
    std::optional<std::string> MySelfCount;
    // The application message beside the counters.
    std::optional<std::string> Employment;
    // Read by the company's centre only: its position-management text.
    std::optional<std::string> Companynum;

    // The parts of the counters: the whole text when it holds no "/"; absent when the field is.
    [[nodiscard]] std::optional<std::string> WaitHandleN() const { return numberPart(WaitHandle); }
    [[nodiscard]] std::optional<std::string> WaitHandleD() const { return textPart(WaitHandle); }
    [[nodiscard]] std::optional<std::string> IntervieN() const { return numberPart(Intervie); }
    [[nodiscard]] std::optional<std::string> IntervieD() const { return textPart(Intervie); }
    [[nodiscard]] std::optional<std::string> ResumeBankN() const { return numberPart(ResumeBank); }
    [[nodiscard]] std::optional<std::string> ResumeBankD() const { return textPart(ResumeBank); }

    // Maps one userInfo element; fields the object lacks stay absent.
    [[nodiscard]] static KQResumeProportionModel fromJson(const nlohmann::json& object);

    [[nodiscard]] static std::optional<std::string> numberPart(const std::optional<std::string>& counter);
    [[nodiscard]] static std::optional<std::string> textPart(const std::optional<std::string>& counter);
};

BOOST_DESCRIBE_STRUCT(KQResumeProportionModel, (),
                      (WaitHandle, Intervie, ResumeBank, MySelfCount, Employment, Companynum))
