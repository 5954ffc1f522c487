#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQFocusAndFansCell.h"
#include "Classes/Community/KQFocusAndFansModel.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"
#include "Classes/Kit/models/KQShowsFollowList.h"

namespace ui {
class Button;
}

// A user's follows or fans (initial scene of the storyboard "KQFucusAndFans"): the opener names
// whose list it is, its title ("关注" or "粉丝") and the address of the community action that
// lists it. Two tabs, persons and companies; twenty rows a page on the first page's anchor, the
// footer closing once the list holds the answer's `count`. A tab switch empties the list and
// starts again from page 1 with the footer free; answers of the tab left are dropped. A row opens
// its user's home page; its button follows or unfollows, and an accepted change reaches every
// row of the same `id` the next time it shows. The list sends the account's fields only to the
// community service: an address elsewhere lists nothing. Main thread only.
class KQFocusAndFansController
    : public KQRecordTableController<KQFocusAndFansModel, KQFocusAndFansCell, KQTableScreen>,
      public KQShowsFollowList {
  public:
    static constexpr const char* kPageName = "关注或粉丝页";
    static constexpr const char* kBusyText = "正在加载";
    static constexpr const char* kPersonsTitle = "个人";
    static constexpr const char* kCompaniesTitle = "企业";
    static constexpr int kPageSize = 20;
    static constexpr double kTabHeight = 40;

    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    KQFocusAndFansController();
    std::string className() const override { return "KQFocusAndFansController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    void setDynamicOwnerUserId(const std::string& userId) override { dynamicOwnerUserId_ = userId; }
    [[nodiscard]] const std::string& dynamicOwnerUserId() const { return dynamicOwnerUserId_; }
    void setTitleStr(const std::string& titleStr) override { titleStr_ = titleStr; }
    [[nodiscard]] const std::string& titleStr() const { return titleStr_; }
    void setUrlStr(const std::string& urlStr) override { urlStr_ = urlStr; }
    [[nodiscard]] const std::string& urlStr() const { return urlStr_; }

    // Either tab's action: the tab shown already does nothing.
    void segmentClick(const std::shared_ptr<ui::Button>& sender);
    void loadMoreData();

    [[nodiscard]] bool isPersonal() const { return isPersonal_; }
    [[nodiscard]] const std::vector<std::shared_ptr<KQFocusAndFansModel>>& dataArr() const {
        return rows_.records;
    }
    // The page the next load-more asks for, and the first answer's `timeFlag` it is sent with.
    [[nodiscard]] int32_t loadMorePage() const { return pages_ ? pages_->nextPage() : 1; }
    [[nodiscard]] std::string creatDateTime() const { return pages_ ? pages_->anchor() : std::string(); }
    [[nodiscard]] std::shared_ptr<ui::Button> personTabBtn() const { return personTabBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> companyTabBtn() const { return companyTabBtn_.lock(); }

  private:
    // Copies the changed record's relation into every record of the same id.
    void changeState(const std::shared_ptr<KQFocusAndFansModel>& changed);
    void openHomePage(const KQFocusAndFansModel& model);

    std::string dynamicOwnerUserId_;
    std::string titleStr_;
    std::string urlStr_;
    bool isPersonal_ = true;
    std::weak_ptr<ui::Button> personTabBtn_;
    std::weak_ptr<ui::Button> companyTabBtn_;
    // Made when the view loads, from the action urlStr names.
    std::optional<KQPagedList> pages_;
};
