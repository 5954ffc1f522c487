#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/View.h"

struct KQAnswer;
struct KQStatusModel;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The top row of a status (last top-level object of the nib kNibName): the author's portrait,
// name, level and the posting time, and the status menu. The menu offers what fits the viewer
// (menuTitles) and sends its requests itself; each shows what the backend answered: the
// success notice or the removal of the row on "1", the answer's message on a refusal, the
// no-network notice when the call failed ("操作失败" for a report). None changes the status
// record: follow and shield leave IsAttention, so the menu keeps its titles until the list
// reloads. Outlets carry their names as accessibility labels. Main thread only.
class KQStatusHeadView : public ui::View, public ui::ActionSheetDelegate {
  public:
    static constexpr const char* kNibName = "KQStatusHeadView";
    static constexpr double kHeight = 48;
    static constexpr const char* kShareMark = "【宽桥轩动态】";

    using ui::View::View;
    std::string className() const override { return "KQStatusHeadView"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();

    [[nodiscard]] const std::shared_ptr<KQStatusModel>& model() const { return model_; }
    void setModel(std::shared_ptr<KQStatusModel> model);

    void iconClick();
    void btnClick();
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

    void collectStstus();
    void cancleCollectStatus();
    void deleteStatus();
    void pingBiStatus();
    void payAttention(bool follow);
    void share();
    void report();

    // The menu for the signed-in account (or none) and a status; empty: no menu.
    [[nodiscard]] static std::vector<std::string> menuTitles(bool visitor, const KQStatusModel& status);
    // What sharing a status hands the share sheet.
    struct ShareTexts {
        std::string title;
        std::string text;
        std::string url;
    };
    // The link names the signed-in user (userId) and the status; the password's segment is the
    // cipher of nothing, so a shared link gives nobody the account.
    [[nodiscard]] static ShareTexts shareTexts(const KQStatusModel& status, const std::string& userId);

    std::weak_ptr<ui::ImageView> icon;
    std::weak_ptr<ui::Label> name;
    std::weak_ptr<ui::Button> level;
    std::weak_ptr<ui::Label> levelName;
    std::weak_ptr<ui::Label> time;
    std::weak_ptr<ui::Button> menuBtn;

  private:
    // Sends a menu item's request; answered gets every outcome, also once the view is gone.
    void sendItem(const char* action, bool toContacts,
                  std::vector<std::pair<std::string, std::string>> headers,
                  std::function<void(const KQAnswer&)> answered);
    // The owning screen's view, where the notices show (nullptr: the last window).
    [[nodiscard]] std::shared_ptr<ui::View> noticeView() const;
    // The answer shown as the notice of success or of why it failed (the answer's message, or
    // noNetwork when the call failed).
    void notify(const KQAnswer& answer, const std::string& success, const std::string& noNetwork) const;
    void removeFromListOnAcceptance(const KQAnswer& answer) const;

    std::shared_ptr<KQStatusModel> model_;
    std::vector<std::string> shownMenu_;
};
