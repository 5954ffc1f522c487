#pragma once

#include <array>
#include <functional>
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

// What the two "me" tab roots share: the seeker's personal centre and the company's centre are
// this page with rows of their own.
//
// The header shows the stored account (portrait, level, authentication, name, signature, the
// five counts, the completeness); a visitor sees a login button in its place and no settings
// button. Each appearance refreshes the account from the backend (MemberContacts/
// GetMemberInfo, which replaces the stored account but for its password and the visitor flag,
// written back only while the account it was asked for is still stored) and the counts
// (HomeContacts/GetProportion, whose MySelfCount is the "me" tab's badge). The pull-to-refresh
// reloads the member information only; the tab bar's checkNews the counts only, and before the
// view is loaded only the badge changes. A refused load shows its message (the no-network
// notice when it has none), a failed one the no-network notice; the page keeps what it showed.
//
// The header's counts push the gold-coin and experience histories, the follow and fans lists
// and the own home page; the portrait opens the photo sheet (visitors go to the login): a
// picked picture shows at once and is uploaded (KQPortraitUpload), then the member information
// is asked again; an upload that fails says why and the former portrait comes back. The
// completeness shows the account's showInfo. Both centres end with the same six service rows
// (kServiceSection): lottery, help, feedback, customer service, share the app, about.
class KQPersonalCentre : public ui::TableViewController, public KQAllowGuestAccess, public KQCheckNews {
  public:
    static constexpr const char* kServiceTargetId = "HRHI0732657834317";
    static constexpr const char* kServiceName = "联系客服";
    static constexpr const char* kSignaturePlaceholder = "个性签名";
    static constexpr double kIconCornerRadius = 35;
    static constexpr int kServiceSection = 2;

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
    // Shows the counts: the three counters and the application message (addCountsSection's).
    virtual void updateResumeProportionWithModel(const KQResumeProportionModel& model);

    // --- Actions.
    void close();
    void toLogin();
    void changeUserIcon();
    virtual void changeSignature() = 0;
    void goJinbi();
    void goJingyan();
    void goGuanzhu();
    void goFans();
    void goStatus();
    void infoProportionClick();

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
    [[nodiscard]] const std::shared_ptr<KQPhotoChooser>& photoChooser() const { return chooser_; }
    // The counts by outlet name: "applyMessage" and each counter's outlet + "N" (its number)
    // or + "D" (its text); null for another name.
    [[nodiscard]] virtual std::shared_ptr<ui::Label> countLabel(const std::string& outlet) const;

    // The completeness colour of a proportion text: teal for exactly "100", else red.
    [[nodiscard]] static ui::Color proportionColor(const std::optional<std::string>& proportion);
    // A count's colour: red when its integer value is not 0, grey when it is.
    [[nodiscard]] static ui::Color countColor(const std::optional<std::string>& number);

  protected:
    // storyboard: the centre's own, which also holds the lottery, feedback and about scenes.
    // settingsImage: the settings bar item's image. The centre titles itself before
    // KQPersonalCentre::viewDidLoad.
    KQPersonalCentre(std::string storyboard, std::string settingsImage);

    // One of the three counters: a control named outlet + "Btn" running action, its number
    // (outlet + "N") above its text (outlet + "D").
    struct Counter {
        std::string outlet;
        std::function<void()> action;
    };
    // The centre's sections: the first is addCountsSection's, the last addServiceSection's.
    virtual void buildSections() = 0;
    // A row with the caption and the application message on its right, then the counters' row.
    void addCountsSection(const std::string& caption, const std::array<Counter, 3>& counters);
    void addServiceSection();
    // A tap on a row of kServiceSection.
    void selectServiceRow(int row);

    // A static cell with a caption and a disclosure indicator; its detail label on the right.
    static std::shared_ptr<ui::TableViewCell> captionCell(const std::string& caption);
    // Makes view run action when tapped.
    static void onTap(ui::View& view, std::function<void()> action);

    void push(std::shared_ptr<ui::ViewController> screen);
    void pushScene(const std::string& storyboard, const std::string& scene);
    void pushInitialScene(const std::string& storyboard);
    // The visitor gate turns a push of nothing into the login screen.
    void sendVisitorToLogin();
    [[nodiscard]] const std::string& storyboard() const { return storyboard_; }

  private:
    void buildHeader();
    void pushFocusAndFans(const std::string& title, const std::string& action);
    void savePortrait(std::shared_ptr<const ui::Image> image, const std::string& fileName);
    void endRefreshing();

    std::string storyboard_;
    std::string settingsImage_;
    std::shared_ptr<ui::ImageView> icon_;
    // The picture picked for a portrait while it goes up: it shows until the upload ends.
    std::shared_ptr<const ui::Image> portraitGoingUp_;
    std::shared_ptr<ui::Button> leval_;
    std::shared_ptr<ui::Label> levalName_;
    std::shared_ptr<ui::Button> authenUser_;
    std::shared_ptr<ui::Button> name_;
    std::shared_ptr<ui::Label> signature_;
    std::shared_ptr<ui::Label> jinbi_, jingyan_, guanzhu_, fans_, status_;
    std::shared_ptr<ui::View> infoView_;
    std::shared_ptr<ui::Button> loginBtn_;
    std::shared_ptr<ui::Label> infoProportion_;
    std::shared_ptr<KQPhotoChooser> chooser_;
    std::shared_ptr<ui::Label> applyMessage_;
    std::array<std::string, 3> counterOutlets_;
    std::array<std::shared_ptr<ui::Label>, 3> counterNumbers_, counterTexts_;
};
