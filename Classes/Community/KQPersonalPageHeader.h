#pragma once

#include <memory>
#include <string>

#include "Classes/Community/KQHomePageHeaderModel.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The top of a personal home page (last top-level object of the nib kNibName): the owner's
// portrait, name, gender or company mark, level, follows, fans, signature and the count of
// statuses. Its follows and fans open those lists; a company's positions button opens the
// company's positions. Outlets carry their names as accessibility labels. Main thread only.
class KQPersonalPageHeader : public ui::View {
  public:
    static constexpr const char* kNibName = "KQPersonalPageHeader";
    static constexpr double kHeight = 190;
    static constexpr const char* kFemaleImage = "home_page_gender_nv";
    static constexpr const char* kMaleImage = "home_page_gender_nan";
    static constexpr const char* kCompanyImage = "homepage_toobar_company";
    static constexpr const char* kFollowsListPath = "/api/CommunityContacts/GetMyAttentionUserInfo";
    static constexpr const char* kFansListPath = "/api/CommunityContacts/GetMyFansUserInfo";

    using ui::View::View;
    std::string className() const override { return "KQPersonalPageHeader"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();

    [[nodiscard]] const std::shared_ptr<KQHomePageHeaderModel>& model() const { return model_; }
    void setModel(std::shared_ptr<KQHomePageHeaderModel> model);

    void goGuanzhu();
    void goCheckFans();
    void showPosition();

    std::weak_ptr<ui::ImageView> icon;
    std::weak_ptr<ui::Label> name;
    std::weak_ptr<ui::ImageView> gender;
    std::weak_ptr<ui::Label> levelLabel;
    std::weak_ptr<ui::Label> guanzhuLabel;
    std::weak_ptr<ui::Label> fansLabel;
    std::weak_ptr<ui::Label> signature;
    std::weak_ptr<ui::Label> allStatus;
    std::weak_ptr<ui::Button> positionBtn;
    // The name of the image the gender view shows ("" before a model).
    [[nodiscard]] const std::string& genderImageName() const { return genderImageName_; }

  private:
    void openFollowList(const std::string& title, const char* path);

    std::shared_ptr<KQHomePageHeaderModel> model_;
    std::string genderImageName_;
};
