#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class KQCommentContentView;
class KQCommentHeaderView;
class KQSkipMentionsFrames;
class KQStatusTextView;
namespace ui {
class TableView;
}  // namespace ui

// A row of the mention messages: the mentioning user (never a reply control), the text with
// the mentioned names, and the status concerned; placed by the row's KQSkipMentionsFrames.
class KQSkipMentionsCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQSkipMentionsCell";

    KQSkipMentionsCell();
    std::string className() const override { return "KQSkipMentionsCell"; }
    // A free cell of the table, or a new one.
    static std::shared_ptr<KQSkipMentionsCell> cellWithTableView(ui::TableView& table);

    [[nodiscard]] const std::shared_ptr<KQSkipMentionsFrames>& modelF() const { return modelF_; }
    void setModelF(std::shared_ptr<KQSkipMentionsFrames> modelF);

    std::weak_ptr<KQCommentHeaderView> headerView;
    std::weak_ptr<KQStatusTextView> contentTextView;
    std::weak_ptr<KQCommentContentView> statusCommentView;

  private:
    void setupView();
    std::shared_ptr<KQSkipMentionsFrames> modelF_;
};
