#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQCheckNews.h"
#include "Classes/Kit/models/KQResumeProportionModel.h"
#include "platform/ui/TableViewController.h"

class KQPhotoChooser;
namespace ui {
class Button;
class Image;
class ImageView;
class Label;
class View;
}  // namespace ui

// The company's personal centre, "企业中心", the "me" tab root (initial scene of the storyboard
// "KQCompanyProfileTableViewController"). Open to visitors, who see a login button instead of
// the profile header.
//
// The header shows the stored account (logo, level, authentication, name, signature, the five
// counters, the completeness); each appearance refreshes the account from the backend
// (MemberContacts/GetMemberInfo, which replaces the stored account keeping only its password)
// and the counts (HomeContacts/GetProportion, whose MySelfCount is the "me" tab's badge). The
// tab bar's checkNews loads the counts too; before the view is loaded only the badge changes.
// An answer writes the account back only while the account it was asked for is still stored.
//
// The scene's sections and rows:
//   0: resume management (applyMessage) | the three counters (pending, interviews, all)
//   1: company information | position management and the position refresh | contact details
//      (segue kContactSegue) | qualification authentication (segue kAuthenSegue) | interview
//      management and applicant management (segues of KQShowsCandidateManagement's scenes)
//   2: lottery | help | feedback | customer service | share the app | about
// The counters, the two halves of the position row and the header's parts are controls of
// their own (outlet names as accessibility labels).
class KQCompanyProfileTableViewController : public ui::TableViewController,
                                            public KQAllowGuestAccess,
                                            public KQCheckNews {
  public:
    static constexpr const char* kStoryboard = "KQCompanyProfileTableViewController";
    static constexpr const char* kTitle = "企业中心";
    static constexpr const char* kPageName = "企业中心页";
    static constexpr const char* kContactSegue = "KQContactController";
    static constexpr const char* kAuthenSegue = "KQCompanyAuthenController";
    static constexpr const char* kServiceTargetId = "HRHI0732657834317";
    static constexpr const char* kServiceName = "联系客服";
    static constexpr const char* kSignaturePlaceholder = "个性签名";
    static constexpr double kIconCornerRadius = 35;

    enum Section { kResumeSection = 0, kCompanySection = 1, kServiceSection = 2 };

    // Makes this screen the initial scene of its storyboard, with the segues of its rows.
    static void registerStoryboard();

    KQCompanyProfileTableViewController();
    std::string className() const override { return "KQCompanyProfileTableViewController"; }
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Sent once by the tab bar when it is built: loads the counts (loadProportion).
    void checkNews() override;

    // Fills the header from the stored account; nothing when there is none.
    void setupView();
    // Member information: the stored account replaced by the backend's record.
    void updateUserInfo();
    // The counts and the badge.
    void loadProportion();
    void updateResumeProportionWithModel(const KQResumeProportionModel& model);

    // --- Actions.
    void close();
    void toLogin();
    void changeUserIcon();
    void changeSignature();
    void goJinbi();
    void goJingyan();
    void goGuanzhu();
    void goFans();
    void goStatus();
    void infoProportionClick();
    void PendingClick();
    void interviewClick();
    void allResumesClick();
    void positionManagement();
    void refreshPosition();

    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // --- Outlets (after the view is loaded).
    [[nodiscard]] std::shared_ptr<ui::ImageView> icon() const { return icon_; }
    [[nodiscard]] std::shared_ptr<ui::Button> leval() const { return leval_; }
    [[nodiscard]] std::shared_ptr<ui::Label> levalName() const { return levalName_; }
    [[nodiscard]] std::shared_ptr<ui::Button> authenUser() const { return authenUser_; }
    [[nodiscard]] std::shared_ptr<ui::Button> name() const { return name_; }
    [[nodiscard]] std::shared_ptr<ui::Label> signature() const { return signature_; }
    [[nodiscard]] std::shared_ptr<ui::Label> jinbi() const { return jinbi_; }
    [[nodiscard]] std::shared_ptr<ui::Label> jingyan() const { return jingyan_; }
    [[nodiscard]] std::shared_ptr<ui::Label> guanzhu() const { return guanzhu_; }
    [[nodiscard]] std::shared_ptr<ui::Label> fans() const { return fans_; }
    [[nodiscard]] std::shared_ptr<ui::Label> status() const { return status_; }
    [[nodiscard]] std::shared_ptr<ui::View> infoView() const { return infoView_; }
    [[nodiscard]] std::shared_ptr<ui::Button> loginBtn() const { return loginBtn_; }
    [[nodiscard]] std::shared_ptr<ui::Label> infoProportion() const { return infoProportion_; }
    // The counts by outlet name: "applyMessage", "PendingN", "PendingD", "interviewN",
    // "interviewD", "allResumesN", "allResumesD", "positionManagementMsg".
    [[nodiscard]] std::shared_ptr<ui::Label> countLabel(const std::string& outlet) const;
    [[nodiscard]] const std::shared_ptr<KQPhotoChooser>& photoChooser() const { return chooser_; }

    // The completeness colour of a proportion text: teal for exactly "100", else red.
    [[nodiscard]] static ui::Color proportionColor(const std::optional<std::string>& proportion);
    // A count's colour: red when its integer value is not 0, grey when it is.
    [[nodiscard]] static ui::Color countColor(const std::optional<std::string>& number);

  private:
    void buildHeader();
    void buildSections();
    void pushScene(const std::string& storyboard, const std::string& scene);
    void pushInitialScene(const std::string& storyboard);
    void pushResumeManagement(int index);
    void pushFocusAndFans(const std::string& title, const std::string& action);
    void push(std::shared_ptr<ui::ViewController> screen);
    // The visitor gate turns a push of nothing into the login screen.
    void sendVisitorToLogin();
    void savePortrait(std::shared_ptr<const ui::Image> image, const std::string& fileName);
    void endRefreshing();

    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Button> leval_;
    std::shared_ptr<ui::Label> levalName_;
    std::shared_ptr<ui::Button> authenUser_;
    std::shared_ptr<ui::Button> name_;
    std::shared_ptr<ui::Label> signature_;
    std::shared_ptr<ui::Label> jinbi_, jingyan_, guanzhu_, fans_, status_;
    std::shared_ptr<ui::View> infoView_;
    std::shared_ptr<ui::Button> loginBtn_;
    std::shared_ptr<ui::Label> infoProportion_;
    std::shared_ptr<ui::Label> applyMessage_, PendingN_, PendingD_, interviewN_, interviewD_, allResumesN_,
        allResumesD_, positionManagementMsg_;
    std::shared_ptr<KQPhotoChooser> chooser_;
};
