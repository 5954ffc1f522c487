#pragma once

#include <memory>
#include <optional>

#include "Classes/Company/KQCompanyProfileForm.h"
#include "Classes/Kit/models/KQCompanyInfoModel.h"

class PlaceholderTextView;

// The company's whole profile text (scene "KQCompanyIntroController" of the storyboard
// "KQCompanyProfileTableViewController", "修改公司信息"): name, nature and size above the contact
// rows, the introduction below them, saved in one MemberContacts/UpdateCompanyIntroduction.
// The saved name becomes the stored account's company and display name, written into the
// account as stored when the answer comes (a logo stored meanwhile stays), and only while it
// is the account the save was made for. One save at a time: a second "保存" sends nothing. An
// authenticated company's name is shown disabled and grey, and sent as it is. Each row's icon
// shows whether it holds text.
// The size and nature choosers of the search results (KQCompanyFilterChooser) are registered
// with it.
class KQCompanyIntroController : public KQCompanyProfileForm {
  public:
    static constexpr const char* kScene = "KQCompanyIntroController";
    static constexpr const char* kTitle = "修改公司信息";
    static constexpr const char* kPageName = "公司介绍编辑页";
    static constexpr const char* kIncomplete = "请填写完整公司介绍信息";
    static constexpr const char* kIntroPlaceholder = "填写企业信息介绍";

    // Makes the form and the two choosers known to the storyboard, each chooser with a segue of
    // its scene's name (repeating is harmless).
    static void registerScenes();

    ~KQCompanyIntroController() override;
    std::string className() const override { return "KQCompanyIntroController"; }
    void viewDidLoad() override;

    [[nodiscard]] KQBackendRequest::Headers requestHeaders() const override;
    void selectCompanyType();
    void selectCompanySize();

    // The record last loaded.
    [[nodiscard]] const std::optional<KQCompanyInfoModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::TextField> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> xingzhi() const { return xingzhi_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> guimo() const { return guimo_.lock(); }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> intro() const { return intro_.lock(); }

  protected:
    [[nodiscard]] std::string formTitle() const override { return kTitle; }
    std::optional<std::string> pageName() const override { return kPageName; }
    [[nodiscard]] std::string saveAction() const override { return "UpdateCompanyIntroduction"; }
    [[nodiscard]] std::string incompleteText() const override { return kIncomplete; }
    [[nodiscard]] std::vector<std::string> requiredTexts() const override;
    void addLeadingRows() override;
    void addTrailingRows() override;
    void showRecord(const nlohmann::json& element) override;
    void saved() override;

  private:
    [[nodiscard]] std::vector<std::shared_ptr<ui::View>> iconControls() const;
    void observeControls();

    std::optional<KQCompanyInfoModel> model_;
    // The company name of the save on its way, which the account takes when it is accepted.
    mutable std::string nameSent_;
    std::weak_ptr<ui::TextField> name_;
    std::weak_ptr<ui::TextField> xingzhi_;
    std::weak_ptr<ui::TextField> guimo_;
    std::weak_ptr<PlaceholderTextView> intro_;
};
