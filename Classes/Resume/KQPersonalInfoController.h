#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQFromRegister.h"
#include "Classes/Resume/KQEditsPersonalInfo.h"
#include "Classes/Resume/KQPersonalInfo.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"

class PlaceholderTextView;
namespace ui {
class Button;
class TextField;
class View;
}  // namespace ui

// The seeker's "基本信息" form: name, gender, birth date, phone, native place, job-hunting
// status, residence, years of work, education, identity document, e-mail, expected salary,
// marital status, self-introduction and whether companies may see the phone number. It is a
// table of static rows in the storyboard "KQProfileViewController", twice:
// - scene "KQPersonalInfoController", pushed from the resume overview: loads the record
//   (MemberContacts/GetUserInfo) once, saves it (UpdatePersonalInfo) and pops;
// - scene "KQPersonalInfoController2", the first step after a seeker's registration (with
//   setIsFromRegister(true), as the root of a new navigation controller): loads nothing, and
//   "跳过", its foot button "下一步" or a successful save lead on to the job intention.
//
// Sex and salary open list pickers, birth date a date picker, native place and residence the
// area picker; job status, work years, education, document type and marital status push the
// choosers of their segues, which write into `info` and pop back. Every value picked, chosen
// or typed goes into `info` as well as into its field, because every appearance fills the
// fields from `info` again (`updateUI`). Phone and e-mail are changed in the settings: their
// rows only say so.
class KQPersonalInfoController : public ui::TableViewController,
                                 public KQFromRegister,
                                 public KQEditsPersonalInfo,
                                 public ui::AlertViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kScene = "KQPersonalInfoController";
    static constexpr const char* kRegistrationScene = "KQPersonalInfoController2";
    static constexpr const char* kPageName = "修改个人信息页";
    // The backend's text for a field never filled.
    static constexpr const char* kUnfilled = "未填写";

    // Makes both scenes, the job-intention scene they lead to, and the five choosers with the
    // segues of their rows known to the storyboard (repeating is harmless).
    static void registerScenes();

    // registrationScene: the layout of "KQPersonalInfoController2" (the foot button "下一步").
    explicit KQPersonalInfoController(bool registrationScene = false);
    ~KQPersonalInfoController() override;
    std::string className() const override { return "KQPersonalInfoController"; }
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Before the view loads.
    void setIsFromRegister(bool isFromRegister) override { isFromRegister_ = isFromRegister; }
    [[nodiscard]] bool isFromRegister() const { return isFromRegister_; }
    KQPersonalInfo& info() override { return info_; }
    void setInfo(KQPersonalInfo info) { info_ = std::move(info); }
    // Whether a row was selected: leaving then asks whether to save.
    [[nodiscard]] bool isChange() const { return isChange_; }

    // --- The rows' actions.
    void selectSex();
    void selectBirthDay();
    void selectPhone();
    void selectRootLiving();
    void selectWorkState();
    void selectLiving();
    void selectWorkTime();
    void selectEducation();
    void selectIDType();
    void selectEmail();
    void selectSalary();
    void selectMarry();
    void changeSecrecyStatus();
    void next();
    void saveBtnClick();

    void getData();
    // Fills the fields from `info` (and the phone from the account while `info` has none).
    void updateUI();
    // One save at a time: a second one while the first runs sends nothing. On acceptance the
    // typed name and phone go into the account the save was made for, while it is still
    // stored (also once the form is gone).
    void save();
    // On to the job-intention form, in registration mode.
    void skip();
    // Leaves, asking first whether to save when a row was selected.
    void back();
    // After typing in a field: its row's mark, and the typed fields into `info`.
    void textChange(const ui::View& control);

    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    // --- The layout's controls (null once the view is gone).
    [[nodiscard]] std::shared_ptr<ui::TextField> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> sex() const { return sex_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> birthDay() const { return birthDay_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> phone() const { return phone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> rootLiving() const { return rootLiving_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> workState() const { return workState_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> living() const { return living_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> workTime() const { return workTime_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> education() const { return education_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> IDType() const { return IDType_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> ID() const { return ID_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> Email() const { return Email_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> salary() const { return salary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> marry() const { return marry_.lock(); }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> selfIntroduce() const { return selfIntroduce_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> isSecrecy() const { return isSecrecy_.lock(); }

  private:
    using Action = void (KQPersonalInfoController::*)();

    void buildRows();
    std::shared_ptr<ui::TextField> fieldRow(const std::string& caption, const std::string& outlet,
                                            std::weak_ptr<ui::TextField>& outletRef, Action action);
    void settingsRow(const std::string& caption, const std::string& outlet,
                     std::weak_ptr<ui::TextField>& outletRef, Action action);
    std::shared_ptr<ui::TextField> chooserRow(const std::string& caption, const std::string& outlet,
                                              std::weak_ptr<ui::TextField>& outletRef,
                                              const char* chooserScene);
    std::shared_ptr<ui::TextField> typedRow(const std::string& caption, const std::string& outlet,
                                            std::weak_ptr<ui::TextField>& outletRef,
                                            const std::string& placeholder);
    void buildSecrecyRow();
    void buildFootButton();
    void observeControls();
    std::vector<std::shared_ptr<ui::View>> textControls() const;

    // A list picker on the field, with its text preselected; the choice goes into the field
    // and, through store, into `info`.
    void pickFromList(const std::weak_ptr<ui::TextField>& field, std::vector<std::string> list,
                      std::string KQPersonalInfo::*store);
    void pickArea(const std::weak_ptr<ui::TextField>& field, std::string KQPersonalInfo::*store);
    // The first check of a save that fails, on the fields' texts; nullopt when all pass.
    [[nodiscard]] std::optional<std::string> validationError() const;
    void saved();
    void leave();

    bool registrationScene_;
    bool isFromRegister_ = false;
    bool isChange_ = false;
    KQPersonalInfo info_;
    std::map<const ui::TableViewCell*, Action> rowActions_;

    std::weak_ptr<ui::TextField> name_;
    std::weak_ptr<ui::TextField> sex_;
    std::weak_ptr<ui::TextField> birthDay_;
    std::weak_ptr<ui::TextField> phone_;
    std::weak_ptr<ui::TextField> rootLiving_;
    std::weak_ptr<ui::TextField> workState_;
    std::weak_ptr<ui::TextField> living_;
    std::weak_ptr<ui::TextField> workTime_;
    std::weak_ptr<ui::TextField> education_;
    std::weak_ptr<ui::TextField> IDType_;
    std::weak_ptr<ui::TextField> ID_;
    std::weak_ptr<ui::TextField> Email_;
    std::weak_ptr<ui::TextField> salary_;
    std::weak_ptr<ui::TextField> marry_;
    std::weak_ptr<PlaceholderTextView> selfIntroduce_;
    std::weak_ptr<ui::Button> isSecrecy_;
};
