#pragma once

#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceProfileBaseCell.h"

class VXPublicServiceProfileViewUrlDelegate;

// A profile row of a title with a disclosure arrow (the message history): a tap opens the link
// through the delegate; without a link the row does not react.
class VXPublicServiceProfileUrlCell : public VXPublicServiceProfileBaseCell {
  public:
    VXPublicServiceProfileUrlCell();
    std::string className() const override { return "VXPublicServiceProfileUrlCell"; }

    void setTitleUrlDelegate(const std::string& title, const std::string& url,
                             std::weak_ptr<VXPublicServiceProfileViewUrlDelegate> delegate);

    [[nodiscard]] const std::shared_ptr<ui::Label>& title() const { return title_; }
    [[nodiscard]] const std::string& urlString() const { return urlString_; }
    // The tap's handler.
    void onTaped();

  private:
    void setup();
    void updateFrame();

    std::shared_ptr<ui::Label> title_;
    std::string urlString_;
    std::weak_ptr<VXPublicServiceProfileViewUrlDelegate> delegate_;
};
