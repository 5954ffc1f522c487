#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

class PlaceholderTextView;
struct KQRemindFansModel;
namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui

// "发表动态": a signed-in user writes a status for the feed (at most 140 units of text, an
// optional link, up to nine photos, up to ten mentioned friends, at least one status tag) and
// sends it in one multipart upload, one at a time. The texts, slots and photos are read on the
// main thread; the scaling (at most 1280 wide) and the JPEG encoding (quality 0.3) happen on the
// global queue, from which the upload leaves. "上传成功" pops the screen; a refusal or a failure
// keeps everything. Nothing is kept on the device.
class KQComposeStatusController : public ui::ViewController,
                                  public ui::TextViewDelegate,
                                  public ui::AlertViewDelegate {
  public:
    static constexpr const char* kTitle = "发表动态";
    static constexpr const char* kPageName = "发动态页";
    static constexpr const char* kPlaceholder = "点击输入文字……";
    static constexpr const char* kAction = "AddDynamicV2";
    static constexpr const char* kNoTextText = "请输入动态内容";
    static constexpr const char* kNoTagText = "请选择动态标签";
    static constexpr const char* kBusyText = "正在上传";
    static constexpr const char* kAlertTitle = "提示";
    static constexpr const char* kSentText = "上传成功";
    static constexpr const char* kAlertButton = "好的";
    static constexpr size_t kPhotoSlots = 9;
    static constexpr const char* kPhotoHintImage = "compose_add_photo";
    static constexpr double kPhotoWidth = 1280;
    static constexpr double kJpegQuality = 0.3;

    std::string className() const override { return "KQComposeStatusController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    // The text the status carries: the typed text, and when a link was given the trailing
    // marker the status text parser finds it by (ideographic space, "[ ", link, " ]"); a link
    // without "://" gets "http://" in front.
    [[nodiscard]] static std::string contentText(const std::string& text, const std::string& link);

    // Any photo slot: the library's photos, the chosen ones ticked, up to kPhotoSlots. "完成"
    // replaces the photos with the ticked ones; cancel keeps them.
    void choosePhoto();
    // The picker's selection: replaces every photo and file name (status0.jpeg first).
    void setPhotos(std::vector<device::PhotoAsset> assets);
    [[nodiscard]] const std::vector<device::PhotoAsset>& photosArray() const { return photosArray_; }
    [[nodiscard]] const std::vector<std::string>& nameMutableArr() const { return nameMutableArr_; }
    // The tag chooser's answer: the mask of the chosen tags and their names as it joins them.
    void setTags(int64_t mask, const std::string& names);
    [[nodiscard]] int64_t tagsId() const { return tagsId_; }
    // The mention chooser's answer.
    void setMentions(const std::vector<KQRemindFansModel>& chosen);

    void send();
    void chooseReminder();
    // Opens the status tag chooser with the chosen tags marked.
    void selectTags();
    void chooseReminderFrom(ui::Button& slot);
    void finishInput();
    // The upload runs: "发送" sends nothing more until it ends.
    [[nodiscard]] bool isSending() const;

    void textViewDidChange(ui::TextView& view) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    std::weak_ptr<PlaceholderTextView> placeHolderTextView;
    std::weak_ptr<ui::Label> charaCount;
    std::vector<std::shared_ptr<ui::Button>> PhotoBtn;
    std::vector<std::shared_ptr<ui::Button>> iconBtn;
    std::weak_ptr<ui::TextField> url;
    std::weak_ptr<ui::Label> tagNames;

  private:
    std::vector<device::PhotoAsset> photosArray_;
    std::vector<std::string> nameMutableArr_;
    int64_t tagsId_ = 0;
};
