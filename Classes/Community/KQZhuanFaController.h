#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

class PlaceholderTextView;
struct KQRemindFansModel;
struct KQStatusModel;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// Reposting ("转发") a status of the feed, opened by the status's repost button with the
// status: an optional comment of at most 140 units, up to ten mentioned friends and at least
// one of the user's status tags. "发送" sends the repost and pops the screen once the service
// took it; a refusal or a failure keeps everything typed and chosen. Reposts have no posting
// interval.
class KQZhuanFaController : public ui::ViewController, public ui::TextViewDelegate {
  public:
    static constexpr const char* kTitle = "转发动态";
    static constexpr const char* kPageName = "转发动态页";
    static constexpr const char* kPlaceholder = "说说你分享的心得……";
    static constexpr const char* kAction = "ForwardingDynamic";
    static constexpr const char* kNoTagText = "请选择转发内容的标签";
    static constexpr const char* kBusyText = "正在发送";
    static constexpr const char* kSentText = "发送成功";

    std::string className() const override { return "KQZhuanFaController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void setModel(std::shared_ptr<KQStatusModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQStatusModel>& model() const { return model_; }

    // The tag chooser's answer: the mask of the chosen tags and their names as it joins them.
    void setTags(int64_t mask, const std::string& names);
    [[nodiscard]] int64_t tagsId() const { return tagsId_; }
    // The mention chooser's answer: the slots refilled from the chosen users.
    void setMentions(const std::vector<KQRemindFansModel>& chosen);

    void send();
    void chooseReminder();
    // Opens the status tag chooser with the chosen tags marked.
    void selectTags();
    void chooseReminderFrom(ui::Button& slot);
    void finishInput();

    void textViewDidChange(ui::TextView& view) override;

    std::weak_ptr<PlaceholderTextView> textView;
    std::weak_ptr<ui::Label> charaCount;
    std::weak_ptr<ui::ImageView> icon;
    std::weak_ptr<ui::Label> name;
    std::weak_ptr<ui::Label> content;
    std::vector<std::shared_ptr<ui::Button>> iconBtn;
    std::weak_ptr<ui::Label> tagNames;

  private:
    std::shared_ptr<KQStatusModel> model_;
    int64_t tagsId_ = 0;
};
