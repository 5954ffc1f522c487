#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class KQCommentContentView;
class KQCommentHeaderView;
class KQSkipCommentFrame;
class KQStatusTextView;
namespace ui {
class Label;
class TableView;
}  // namespace ui

// A row of the comment messages: the commenting user, the comment, the comment it answers if
// any, between grey lines, and the status concerned; placed by the row's KQSkipCommentFrame.
// A comment without a second text leaves the second text view as it was (its frame gives it no
// size), so nothing of an earlier row shows.
class KQSkipCommentCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQSkipCommentCell";

    KQSkipCommentCell();
    std::string className() const override { return "KQSkipCommentCell"; }
    // A free cell of the table, or a new one.
    static std::shared_ptr<KQSkipCommentCell> cellWithTableView(ui::TableView& table);

    [[nodiscard]] const std::shared_ptr<KQSkipCommentFrame>& modelF() const { return modelF_; }
    void setModelF(std::shared_ptr<KQSkipCommentFrame> modelF);

    std::weak_ptr<KQCommentHeaderView> headerView;
    std::weak_ptr<KQStatusTextView> contentTextView1;
    std::weak_ptr<ui::Label> seperateLine1;
    std::weak_ptr<KQStatusTextView> contentTextView2;
    std::weak_ptr<ui::Label> seperateLine2;
    std::weak_ptr<KQCommentContentView> statusCommentView;

  private:
    void setupView();
    std::shared_ptr<KQSkipCommentFrame> modelF_;
};
