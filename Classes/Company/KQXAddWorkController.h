#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

#include "Classes/Company/KQEditsPositionInfo.h"
#include "Classes/Company/KQPositionScreens.h"
#include "Classes/Kit/forms/KKAdrress.h"
#include "Classes/Kit/models/KQPositionClassTarget.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableViewController.h"

class PlaceholderTextView;
namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui

// The company's form for posting a new position or changing a posted one (scene
// "AddWorkController" of the storyboard "KQCompanyProfileTableViewController", "发布招聘信息").
// The posted positions open it with setIsAdd(true), or with setIsAdd(false) and a copy of a row
// through setModel. It sends its fields to MemberContactsV12/AddJobOffers or UpdateJobOffers;
// after "发布成功" the screen below (a KQRefreshesPositions) is asked to reload and the form pops.
//
// The record is the form's memory behind the screens pushed over it: every typed field goes
// into it (save) before a chooser, the map or the salary units cover the form, the choosers
// write their field into it, and only a pop back to the form shows it again (updateUI). The
// company's contact defaults (new positions) fill empty fields and the record alike, so that a
// default arriving behind a chooser is still there on return. While a save runs, a second
// submit sends nothing.
//
// Rows: one section; the position-class row is its row 0 and the only row opening the class
// chooser; the job-type, welfare, work-years and education rows open their choosers by segue.
class KQXAddWorkController : public ui::TableViewController,
                             public ui::AlertViewDelegate,
                             public ui::SeguePreparing,
                             public KQPositionClassTarget,
                             public KQPositionFormScreen,
                             public KQEditsPositionInfo {
  public:
    static constexpr const char* kStoryboard = "KQCompanyProfileTableViewController";
    static constexpr const char* kScene = "AddWorkController";
    static constexpr const char* kTitle = "发布招聘信息";
    static constexpr const char* kPageName = "发布或修改招聘岗位页";
    static constexpr const char* kFuliSegue = "chooseFuli";
    static constexpr const char* kJobTypeSegue = "KQChooseJobTypeController";
    static constexpr const char* kTimeSegue = "KQChooseTimeController";
    static constexpr const char* kEduSegue = "KQChooseEduController2";
    static constexpr const char* kPositionStoryboard = "KQProfileViewController";
    static constexpr const char* kPositionScene = "KQChoosePositionController";
    static constexpr const char* kBusyText = "正在发布";
    static constexpr const char* kPostedText = "发布成功";
    static constexpr const char* kIncomplete = "招聘信息未填写完整";
    static constexpr const char* kBadHiring = "请输入正确的招聘人数";
    static constexpr const char* kBadSalary = "薪资待遇请填写完整区间 或都留空";
    static constexpr const char* kBadEmail = "请输入正确的邮箱";
    static constexpr const char* kBadPhone = Des::kBadTelListText;
    static constexpr const char* kNegotiable = "面议";

    enum Row {
        kPositionTypeRow,
        kPositionNameRow,
        kJobTypeRow,
        kNumRow,
        kSalaryRow,
        kFuliRow,
        kWorkExperienceRow,
        kEduRow,
        kEmailRow,
        kPhoneRow,
        kRootAddressRow,
        kAddressRow,
        kLocationRow,
        kDutyRow,
        kRequestionRow,
    };

    // Makes the form, its choosers, the salary units and the segues known to their storyboards
    // (repeating is harmless).
    static void registerScenes();

    KQXAddWorkController();
    std::string className() const override { return "KQXAddWorkController"; }
    std::optional<std::string> pageName() const override;

    [[nodiscard]] bool isAdd() const { return isAdd_; }
    void setIsAdd(bool isAdd) override { isAdd_ = isAdd; }
    const std::shared_ptr<KQPositionInfoModel>& model() override;
    void setModel(std::shared_ptr<KQPositionInfoModel> model) override { model_ = std::move(model); }
    // The chosen class into the record; an empty name shows it too (updateUI).
    void setChosenPositionClass(const std::string& name) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Record to fields.
    void updateUI();
    // Typed fields to record.
    void save();
    // The two amounts as "low-high", each in the number-text rule (empty reads as 0).
    [[nodiscard]] std::string getSalary() const;
    // "面议" when both amounts are empty, else getSalary followed by the unit.
    [[nodiscard]] std::string getSalaryAndUnit() const;
    // Asks for the company's contact data and fills the fields still empty with it.
    void getCompanyContact();
    // Checks the fields in order and sends them; nothing while a save runs.
    void submit();
    // The first check the fields fail, nullopt when they pass.
    [[nodiscard]] std::optional<std::string> validationError() const;
    // The header fields of the save, in order.
    [[nodiscard]] KQBackendRequest::Headers requestHeaders() const;
    void chooseRootAddress();
    void chooseLocation();
    void chooseSalaryUnit();

    // Where the region picker opens for the region field's text; a "未填写" text is first
    // replaced in the field by the default region.
    [[nodiscard]] KKAdrress regionPickerDefault();

    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const void* sender) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // --- The fields.
    [[nodiscard]] std::shared_ptr<ui::TextField> positionName() const { return positionName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> positionType() const { return positionType_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> jobType() const { return jobType_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> num() const { return num_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> salaryStart() const { return salaryStart_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> salaryEnd() const { return salaryEnd_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salaryUnit() const { return salaryUnit_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> fuli() const { return fuli_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> workExperience() const { return workExperience_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> edu() const { return edu_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> email() const { return email_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> phone() const { return phone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> rootAddress() const { return rootAddress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> address() const { return address_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> location() const { return location_.lock(); }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> duty() const { return duty_.lock(); }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> requestion() const { return requestion_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> submitBtn() const { return submitBtn_.lock(); }

  private:
    void buildRows();
    void fillDefaults(const nlohmann::json& company);
    void saved(const nlohmann::json& envelope);

    std::shared_ptr<KQPositionInfoModel> model_;
    bool isAdd_ = false;

    std::weak_ptr<ui::TextField> positionName_;
    std::weak_ptr<ui::TextField> positionType_;
    std::weak_ptr<ui::TextField> jobType_;
    std::weak_ptr<ui::TextField> num_;
    std::weak_ptr<ui::TextField> salaryStart_;
    std::weak_ptr<ui::TextField> salaryEnd_;
    std::weak_ptr<ui::Label> salaryUnit_;
    std::weak_ptr<ui::TextField> fuli_;
    std::weak_ptr<ui::TextField> workExperience_;
    std::weak_ptr<ui::TextField> edu_;
    std::weak_ptr<ui::TextField> email_;
    std::weak_ptr<ui::TextField> phone_;
    std::weak_ptr<ui::TextField> rootAddress_;
    std::weak_ptr<ui::TextField> address_;
    std::weak_ptr<ui::TextField> location_;
    std::weak_ptr<PlaceholderTextView> duty_;
    std::weak_ptr<PlaceholderTextView> requestion_;
    std::weak_ptr<ui::Button> submitBtn_;
};
