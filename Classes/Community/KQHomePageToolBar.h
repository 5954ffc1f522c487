#pragma once

#include <memory>
#include <string>

#include "Classes/Community/KQHomePageHeaderModel.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}

// The bar under another user's personal home page (last top-level object of the nib
// kNibName): follow, chat and shield. Follow and shield send their request and take the state
// asked for only when the backend accepts it; a refusal shows its message and a failed call
// the no-network notice, and the button stays as it was. A tap while its request runs sends
// nothing. Outlets carry their names as accessibility labels. Main thread only.
class KQHomePageToolBar : public ui::View {
  public:
    static constexpr const char* kNibName = "KQHomePageToolBar";
    static constexpr double kHeight = 44;

    using ui::View::View;
    std::string className() const override { return "KQHomePageToolBar"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();

    [[nodiscard]] const std::shared_ptr<KQHomePageHeaderModel>& model() const { return model_; }
    void setModel(std::shared_ptr<KQHomePageHeaderModel> model);

    void addAttentionBtnClick(const std::shared_ptr<ui::Button>& sender);
    void pingbiBtnClick(const std::shared_ptr<ui::Button>& sender);
    void talk();

    std::weak_ptr<ui::Button> addAttention;  // selected: the viewer follows the owner
    std::weak_ptr<ui::Button> pingbi;        // selected: the viewer shields the owner
    std::weak_ptr<ui::Button> talkBtn;

  private:
    std::shared_ptr<KQHomePageHeaderModel> model_;
};
