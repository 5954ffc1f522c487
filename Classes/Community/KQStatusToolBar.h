#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

struct KQStatusModel;
namespace ui {
class Button;
class Label;
}  // namespace ui

// The repost, like and comment buttons under a status (last top-level object of the nib
// kNibName); its tag is the row of the status in its list. The like shows at once: the
// status's like state, count and likers change and its owner relays the row, then the like
// goes to the backend; a refusal or a failed call takes the change back and says why. A tap
// while the like's request runs changes nothing. Visitors get the login screen from like,
// comment and repost. Outlets carry their names as accessibility labels. Main thread only.
class KQStatusToolBar : public ui::View {
  public:
    static constexpr const char* kNibName = "KQStatusToolBar";
    static constexpr double kHeight = 35;
    static constexpr const char* kLikeAction = "WatchTopDynamic";

    using ui::View::View;
    std::string className() const override { return "KQStatusToolBar"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();

    [[nodiscard]] const std::shared_ptr<KQStatusModel>& model() const { return model_; }
    void setModel(std::shared_ptr<KQStatusModel> model);

    void zhuanfa();
    void zan(const std::shared_ptr<ui::Button>& sender);
    void pinglun();

    // Likes (liked true) or takes the like back on status for the signed-in user, named by
    // liker ("@name(id)"): IsWatch, TopCount, then the likers list, so the line names the count.
    static void setLiked(KQStatusModel& status, bool liked, const std::string& liker);

    std::weak_ptr<ui::Button> zhuanfaBtn;
    std::weak_ptr<ui::Button> zanBtn;
    std::weak_ptr<ui::Button> commentBtn;
    std::weak_ptr<ui::Label> seperatorLine;

    // Whether a visitor was sent to the login screen instead, from the screen `from` sits in;
    // the reply bar asks the same.
    static bool sentVisitorToLogin(ui::View& from);

  private:

    std::shared_ptr<KQStatusModel> model_;
};
