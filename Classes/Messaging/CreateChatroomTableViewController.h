#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Messaging/TypeTableViewController.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextView.h"

namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui
class PlaceholderTextView;

// The form that creates a chat room: a name, a category from the class chooser, a description
// of at most 70 UTF-16 units, and the agreement's check box. "保存" checks them in that order
// (an alert names the first missing) and sends the room; an accepted one closes the form, a
// refused or failed one keeps every field. A scene of the storyboard "KQChat". Main thread only.
// The group form (CreateGroupViewController) is the same form with its own texts and action.
class CreateChatroomTableViewController : public ui::TableViewController,
                                          public ui::TextViewDelegate,
                                          public TypeTableViewDelegate {
  public:
    static constexpr std::size_t kInfoLimit = 70;
    static constexpr int kTypeRow = 1;

    CreateChatroomTableViewController();
    std::string className() const override { return "CreateChatroomTableViewController"; }
    std::optional<std::string> pageName() const override { return "创建聊天室页"; }
    void viewDidLoad() override;

    // Whether an edit of text (replacing range by replacement, in UTF-16 units) may be made
    // under a limit: one that does not lengthen the text always may, else the result must fit.
    [[nodiscard]] static bool editKeepsLimit(const std::string& text, ui::TextRange range,
                                             const std::string& replacement, std::size_t limit);
    // The description counter's text for a description.
    [[nodiscard]] static std::string infoCount(const std::string& info);

    [[nodiscard]] std::shared_ptr<ui::TextField> nameText() const { return nameText_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> typeLab() const { return typeLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextView> infoText() const;
    [[nodiscard]] std::shared_ptr<ui::Label> infoCountText() const { return infoCountText_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> agreeBtn() const { return agreeBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> protocolBtn() const { return protocolBtn_.lock(); }

    void saveBtnClick();
    void agreeBtnClick(ui::Button& sender);
    void ProtocolClick();
    void returnTypeName(const std::string& name) override;

    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                 const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

  protected:
    // What tells one creation form from another: its texts and the action it sends.
    struct Texts {
        const char* title;
        const char* namePlaceholder;
        const char* infoPlaceholder;
        const char* chooserTitle;
        const char* nameMissing;
        const char* categoryMissing;
        const char* action;
        const char* nameKey;  // the header carrying the name
        const char* created;  // the success notice
    };
    explicit CreateChatroomTableViewController(const Texts& texts);

  private:
    void buildRows();

    Texts texts_;

    std::weak_ptr<ui::TextField> nameText_;
    std::weak_ptr<ui::Label> typeLab_;
    std::weak_ptr<PlaceholderTextView> infoText_;
    std::weak_ptr<ui::Label> infoCountText_;
    std::weak_ptr<ui::Button> agreeBtn_;
    std::weak_ptr<ui::Button> protocolBtn_;
};
