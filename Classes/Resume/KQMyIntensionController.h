#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Kit/forms/KKAdrress.h"
#include "Classes/Kit/models/KQFromRegister.h"
#include "Classes/Kit/models/KQPositionClassTarget.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"

struct KQIntensionModel;
class PlaceholderTextView;

namespace ui {
class Button;
class Label;
class View;
class TextField;
}  // namespace ui

// The seeker's job intention (scene "KQMyIntensionController" of the storyboard
// "KQProfileViewController"): kind of work, area, position class, salary with its unit,
// arrival time and a self-introduction. Opened from the resume it loads the stored intention
// and saves it by update (or by add when there is none) and goes back. After a registration
// (setIsFromRegister) it loads nothing, and "跳过" or a successful add ends the registration in
// the tab bar.
//
// The position row pushes the class chooser and the arrival-time row its chooser; both write
// into `model`, which the form shows again each time it comes into view. What was typed or
// picked into the controls goes into `model` whenever a screen covers the form, so nothing is
// lost behind a chooser.
class KQMyIntensionController : public ui::TableViewController,
                                public ui::AlertViewDelegate,
                                public KQFromRegister,
                                public KQPositionClassTarget {
  public:
    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kScene = "KQMyIntensionController";
    // The segues of the position and arrival-time rows.
    static constexpr const char* kPositionSegue = "KQChoosePositionController";
    static constexpr const char* kArriveTimeSegue = "KQChooseArriveTimeController";
    static constexpr const char* kPageName = "求职意向页";
    static constexpr const char* kIncomplete = "请填写完整求职意向";
    // The rows of the first section, in order; the self-introduction is the second section.
    enum Row { kWorkTypeRow, kAreaRow, kPositionRow, kSalaryRow, kTimeRow };

    // Makes the form, its two choosers and the segues to them known to the storyboard
    // (repeating is harmless).
    static void registerScenes();

    // Where the area picker opens for the area's text: its "-"-separated parts as province,
    // city and district (more than three parts: no place); an empty text opens at Guangdong,
    // Shenzhen.
    [[nodiscard]] static KKAdrress defaultAddressForArea(const std::string& areaText);
    // The area's text for a picked place: the most precise part that is not "不限" with those
    // above it, joined by "-"; "" when even the province is "不限" or empty.
    [[nodiscard]] static std::string areaTextForAddress(const KKAdrress& address);
    // A stored salary as amount and unit: split at the first "元" (the unit starts there); a
    // salary without "元" is all amount with an empty unit.
    [[nodiscard]] static std::pair<std::string, std::string> splitSalary(const std::string& salary);

    KQMyIntensionController();
    ~KQMyIntensionController() override;
    std::string className() const override { return "KQMyIntensionController"; }
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setIsFromRegister(bool isFromRegister) override { isFromRegister_ = isFromRegister; }
    [[nodiscard]] bool isFromRegister() const { return isFromRegister_; }
    // Whether a row was tapped: leaving then asks about saving.
    [[nodiscard]] bool isChange() const { return isChange_; }

    // The record being edited, made empty on first use; a load replaces it.
    const std::shared_ptr<KQIntensionModel>& model();
    void setModel(std::shared_ptr<KQIntensionModel> model) { model_ = std::move(model); }
    // The class chooser's leaf, into the record.
    void setChosenPositionClass(const std::string& name) override;

    // --- Actions.
    void selectWorkType();
    void selectArea();
    void selectDanwei();
    void selectTime();
    void chooseArriveTime();
    void choosePosition();
    // Checks the five required fields, then adds or updates. Only the backend's "1" counts:
    // then the form goes back (or, after a registration, on to the tab bar); a refusal shows
    // its message and the form stays with everything in it.
    void save();
    // A new tab bar as the key window's root.
    void skip();
    // Goes back, first asking about saving when a row was tapped.
    void back();

    // Loads the stored intention ("正在获取"); a refusal is silent, a transport failure lays the
    // no-network view over the form.
    void getData();
    // The record into the controls.
    void updateUI();
    // The controls into the record.
    void saveUIValueToModel();

    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // --- The controls.
    [[nodiscard]] std::shared_ptr<ui::TextField> workType() const { return workType_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> area() const { return area_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> position() const { return position_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> salary() const { return salary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> danwei() const { return danwei_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> time() const { return time_.lock(); }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> selfIntroduce() const { return selfIntroduce_.lock(); }
    // The foot button "保存" of the registration; null otherwise.
    [[nodiscard]] std::shared_ptr<ui::Button> saveButton() const { return saveButton_.lock(); }

  private:
    void buildRows();
    void observeTexts();
    // The controls whose row icon is lit while they hold text.
    [[nodiscard]] std::vector<std::shared_ptr<ui::View>> iconControls() const;
    void saved(const nlohmann::json& envelope, bool added);

    std::shared_ptr<KQIntensionModel> model_;
    bool isFromRegister_ = false;
    bool isChange_ = false;
    // A save is on its way: another waits for its answer.

    std::weak_ptr<ui::TextField> workType_;
    std::weak_ptr<ui::TextField> area_;
    std::weak_ptr<ui::TextField> position_;
    std::weak_ptr<ui::TextField> salary_;
    std::weak_ptr<ui::Label> danwei_;
    std::weak_ptr<ui::TextField> time_;
    std::weak_ptr<PlaceholderTextView> selfIntroduce_;
    std::weak_ptr<ui::Button> saveButton_;
};
