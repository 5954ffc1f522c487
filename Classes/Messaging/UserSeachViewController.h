#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"
#include "Classes/Messaging/UserSeachTableViewCell.h"
#include "platform/ui/TextField.h"

namespace ui {
class Label;
}  // namespace ui

// The search for users who are not yet the user's friends, by name, ten a page with load-more
// and the number found. A row's add button opens the friend request form, a tap the user's
// details. Every answer is a page, whatever its status; one that does not arrive is asked for
// again by the next load. Main thread only.
class UserSeachViewController
    : public KQRecordTableController<UserSeachEntry, UserSeachTableViewCell, KQTableScreen>,
      public ui::TextFieldDelegate {
  public:
    static constexpr int kPageSize = 10;

    UserSeachViewController();
    std::string className() const override { return "UserSeachViewController"; }
    std::optional<std::string> pageName() const override { return "搜索非好友添加页"; }
    void viewDidLoad() override;

    // A new search from page 1: the rows go at once.
    void seach(const std::string& text);
    void loadMoreData();
    void cancelBtnClick();

    bool textFieldShouldReturn(ui::TextField& field) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    [[nodiscard]] std::shared_ptr<ui::TextField> userSeachTextField() const { return field_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> seachResultCountLab() const { return countLab_.lock(); }
    [[nodiscard]] const std::string& seachText() const { return seachText_; }
    // The number of the last page that came (0 before the first).
    [[nodiscard]] int64_t loadMorePage() const { return pages_.pageIndex(); }
    // The total as the last answer gave it.
    [[nodiscard]] int64_t count() const { return count_; }
    [[nodiscard]] const std::vector<std::shared_ptr<UserSeachEntry>>& seachResults() const {
        return rows_.records;
    }

  private:
    std::weak_ptr<ui::TextField> field_;
    std::weak_ptr<ui::Label> countLab_;
    std::string seachText_;
    int64_t count_ = 0;
    KQPagedList pages_;
};
