#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQCompanyInfoModel.h"
#include "platform/ui/ViewController.h"

class KQPhotoChooser;
namespace ui {
class Button;
class Image;
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace ui

// The company's own profile, read-only (made with plain construction, its layout the one of
// the nib named like the class): logo, texts, region and street, introduction and the review
// state of the three certificates. It replaces the logo (a 150 x 150 JPEG through the shared
// portrait upload), uploads one certificate at a time for a slot that is not locked, and opens
// the introduction form. The record is fetched again each time the screen comes into view.
//
// A certificate upload marks the slot it sent ("审核中") when the backend takes it, whatever
// certificate button was tapped meanwhile.
class KQCompanyInfoEditController : public ui::ViewController {
  public:
    static constexpr const char* kTitle = "公司信息";
    static constexpr const char* kPageName = "公司信息编辑页";
    static constexpr const char* kUploadTitle = "上传文件";

    KQCompanyInfoEditController();
    ~KQCompanyInfoEditController() override;
    std::string className() const override { return "KQCompanyInfoEditController"; }
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getData();
    void showDataToView();
    void showAuthenticationStatus();

    // --- The nib's actions.
    void updateHead();
    void editBaseInfo();
    void uploadBusinessLicense();
    void uploadTaxRegistration();
    void uploadOrganizationCode();
    // The photo source sheet, for the logo or the certificate of authenticationType.
    void showUploadView();

    void savePortrait(std::shared_ptr<const ui::Image> image, const std::string& name);
    // Uploads the picture for the slot named by authenticationType now.
    void saveAuthentication(std::shared_ptr<const ui::Image> image);

    [[nodiscard]] const KQCompanyInfoModel& model() const { return model_; }
    [[nodiscard]] bool isAuthentication() const { return isAuthentication_; }
    [[nodiscard]] const std::string& authenticationType() const { return authenticationType_; }
    [[nodiscard]] const std::shared_ptr<KQPhotoChooser>& photoChooser() const { return chooser_; }

    // --- Outlets.
    [[nodiscard]] std::shared_ptr<ui::ImageView> headImageView() const { return headImageView_.lock(); }
    // The label of a text outlet ("CompanyName", "Area", "BusinessLicenseStatus", ...).
    [[nodiscard]] std::shared_ptr<ui::Label> label(const std::string& outlet) const;
    // The upload button of a slot code ("2", "3", "4").
    [[nodiscard]] std::shared_ptr<ui::Button> uploadButton(const std::string& slot) const;

  private:
    void buildLayout();
    // The introduction's row as tall as its text, at least its own height; the rows below move.
    void fitIntroduction();
    void uploadCertificate(const char* slot);
    std::string* statusField(const std::string& slot);

    KQCompanyInfoModel model_;
    bool isAuthentication_ = false;
    std::string authenticationType_;
    std::shared_ptr<KQPhotoChooser> chooser_;
    std::weak_ptr<ui::ImageView> headImageView_;
    std::weak_ptr<ui::ScrollView> scroll_;
    std::weak_ptr<ui::View> introductionRow_;
    std::vector<std::weak_ptr<ui::View>> rowsBelowIntroduction_;
    std::vector<std::pair<std::string, std::weak_ptr<ui::Label>>> labels_;
    std::vector<std::pair<std::string, std::weak_ptr<ui::Button>>> uploadButtons_;
};
