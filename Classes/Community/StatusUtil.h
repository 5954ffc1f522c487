#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQRemindFansModel.h"

class PlaceholderTextView;
namespace ui {
class Button;
class Label;
struct Rect;
class TextViewDelegate;
class View;
class ViewController;
}  // namespace ui

// What the community's writing screens share: the guard against posting twice in quick
// succession (a status, or a comment or reply, is refused while the previous successful one
// of the same kind is less than 10 seconds old; times are the clock's uptime; main thread
// only), the 140-unit text limit with its counter, and the mention slots.
class StatusUtil {
  public:
    static constexpr double kInterval = 10;
    static constexpr size_t kTextLimit = 140;
    static constexpr size_t kMentionSlots = 10;
    static constexpr const char* kTooSoonText = "两次发表间隔少于10秒";
    static constexpr const char* kSendTitle = "发送";
    static constexpr const char* kMentionHintImage = "compose_add_mention";
    // The written text's size, the link field's beside it.
    static constexpr double kWritingFontSize = 15;

    static StatusUtil& shareInstance();

    // Whether one may go now; when not, the error HUD says why.
    bool canSendStatus() const;
    bool canSendReply() const;
    void updateLastSendStatusTimestamp();
    void updateLastSendReplyTimestamp();
    // Forgets both times, as a new process would (tests).
    void reset();

    // "%lu/%d": the text's length in UTF-16 units over the limit.
    [[nodiscard]] static std::string counterText(size_t length);
    // Cuts a text longer than the limit to its first 140 units, never halving a character
    // that takes two units (so an emoji across the limit goes whole and 139/140 shows), and
    // sets the counter from what stays.
    static void limitText(PlaceholderTextView& text, ui::Label& counter);

    // The writing screens' "发送" (done style) on the screen's navigation bar.
    static void addSendButton(ui::ViewController& screen, std::function<void()> send);
    struct WritingField {
        std::shared_ptr<PlaceholderTextView> text;
        std::shared_ptr<ui::Label> counter;
    };
    // The text view (outlet "textView") at the top of parent, 110 high, with its counter
    // (outlet counterOutlet, showing 0/140) right-aligned under it; delegate gets its changes.
    static WritingField addWritingField(ui::View& parent, const std::string& placeholder,
                                        const std::string& counterOutlet,
                                        std::weak_ptr<ui::TextViewDelegate> delegate);
    static constexpr double kWritingFieldHeight = 140;

    // The users the filled slots carry (a slot's tag is its user's id, 0 when empty), in slot
    // order, as "%li" texts: the chooser's pre-selection.
    [[nodiscard]] static std::vector<std::string> mentionedIds(
        const std::vector<std::shared_ptr<ui::Button>>& slots);
    // The same joined with "," for the BeRemindUserId header; "" when no slot is filled.
    [[nodiscard]] static std::string beRemindUserId(const std::vector<std::shared_ptr<ui::Button>>& slots);
    // Mention slot i (outlet "iconBtn<i>") at frame, empty: its "@" hint is the background,
    // which a chosen user's portrait covers. Under it, outside its frame, the chosen user's name
    // (outlet "mentionName<i>"), so that two users without portraits tell apart.
    [[nodiscard]] static std::shared_ptr<ui::Button> makeMentionSlot(const ui::Rect& frame, size_t index);
    [[nodiscard]] static std::shared_ptr<ui::Label> mentionName(ui::Button& slot);
    // Empties every slot, then gives slot i the i-th chosen user's id, name and portrait (the
    // placeholder of a person or a company while it loads, and for a user without one); users
    // beyond the slots are left out.
    static void fillMentionSlots(const std::vector<std::shared_ptr<ui::Button>>& slots,
                                 const std::vector<KQRemindFansModel>& chosen);
    static constexpr double kMentionNameHeight = 14;

    // Pushes the mention chooser over screen with the slots' users pre-selected; its confirm
    // refills the slots (held weakly: a slot gone with its screen is left alone).
    static void chooseReminder(ui::ViewController& screen,
                               const std::vector<std::shared_ptr<ui::Button>>& slots);

    // Pushes the status tag chooser over screen with the tags of mask marked; its "确定" hands
    // chosen the mask and the names it joined (not called while screen is gone).
    static void chooseTags(
        ui::ViewController& screen, int64_t mask,
        std::function<void(ui::ViewController& screen, int64_t mask, const std::string& names)> chosen);
    // The button at the right end of a writing screen's tag line that opens the chooser.
    static std::shared_ptr<ui::Button> addTagsButton(ui::View& parent, const ui::Rect& tagLine,
                                                     std::function<void()> action);
    static constexpr const char* kTagsButtonTitle = "选择标签";

  private:
    // Nothing sent yet is no wait at all, whatever the uptime.
    std::optional<double> lastStatus_;
    std::optional<double> lastReply_;
};
