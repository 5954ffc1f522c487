#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQPositionCommentInfoModel;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

// One comment under a position: the commenter's portrait and name, the text, when it was written
// and the up and down votes. Signed-in users vote here (one vote per comment: voting one way takes
// the other vote back) and open a chat with the commenter by tapping the portrait; visitors are
// told they need an account and nothing is sent. A vote changes the shared comment record in
// place, so the list never reloads for it. Main thread only.
class KQPositionCommentInfoCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQPositionCommentInfoCell";
    static constexpr const char* kVisitorVoteText = "注册用户才可操作！";
    static constexpr const char* kVisitorChatText = "注册用户才能交流！";

    KQPositionCommentInfoCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = kReuseIdentifier);
    // A cell with its outlets in place.
    static std::shared_ptr<KQPositionCommentInfoCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQPositionCommentInfoCell"; }

    // Keeps the comment and shows it.
    void setModel(std::shared_ptr<KQPositionCommentInfoModel> model);
    [[nodiscard]] const std::shared_ptr<KQPositionCommentInfoModel>& model() const { return model_; }

    // The texts a row shows. A time of today as "HH : mm", of an earlier day as "yyyy-MM-dd";
    // a text that is not "yyyy-MM-dd HH:mm:ss" gives "".
    [[nodiscard]] static std::string commentTimeText(const std::optional<std::string>& createDateTime);
    // "0" below one, else "+n" / "-n".
    [[nodiscard]] static std::string zanCountText(int64_t likeCount);
    [[nodiscard]] static std::string caiCountText(int64_t treadCount);

    // The actions of the vote marks and the portrait.
    void zan(ui::Button& sender);
    void cai(ui::Button& sender);
    void headImgBtnClick(ui::Button& sender);

    // Outlets.
    [[nodiscard]] std::shared_ptr<ui::ImageView> headImg() const { return headImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> userName() const { return userName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> commentText() const { return commentText_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> commentTime() const { return commentTime_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> zanCount() const { return zanCount_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> caiCount() const { return caiCount_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> zanImg() const { return zanImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> caiImg() const { return caiImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> headImgBtn() const { return headImgBtn_.lock(); }
    // The buttons over the vote marks that send zan: and cai:.
    [[nodiscard]] std::shared_ptr<ui::Button> zanBtn() const { return zanBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> caiBtn() const { return caiBtn_.lock(); }

    void layoutSubviews() override;
    // The row's height for its comment at its width (the template cell's fitting height).
    [[nodiscard]] double fittingHeight() const override;

  private:
    void build();
    void fill();
    // Sends an up ("1") or down ("2") vote, or withdraws it, and updates the comment on "1".
    void vote(bool up);

    std::shared_ptr<KQPositionCommentInfoModel> model_;
    std::weak_ptr<ui::ImageView> headImg_;
    std::weak_ptr<ui::Label> userName_;
    std::weak_ptr<ui::Label> commentText_;
    std::weak_ptr<ui::Label> commentTime_;
    std::weak_ptr<ui::Label> zanCount_;
    std::weak_ptr<ui::Label> caiCount_;
    std::weak_ptr<ui::ImageView> zanImg_;
    std::weak_ptr<ui::ImageView> caiImg_;
    std::weak_ptr<ui::Button> headImgBtn_;
    std::weak_ptr<ui::Button> zanBtn_;
    std::weak_ptr<ui::Button> caiBtn_;
};
