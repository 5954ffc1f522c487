#pragma once

#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceProfileBaseCell.h"

class VXPublicServiceProfileViewUrlDelegate;

// A profile row of the account's owner with a disclosure arrow: a tap opens the owner's link
// through the delegate; without a link the row does not react.
class VXPublicServiceProfileOwnerCell : public VXPublicServiceProfileBaseCell {
  public:
    VXPublicServiceProfileOwnerCell();
    std::string className() const override { return "VXPublicServiceProfileOwnerCell"; }

    void setTitleContentUrlDelegate(const std::string& title, const std::string& content,
                                    const std::string& url,
                                    std::weak_ptr<VXPublicServiceProfileViewUrlDelegate> delegate);

    [[nodiscard]] const std::shared_ptr<ui::Label>& title() const { return title_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& content() const { return content_; }
    [[nodiscard]] const std::string& urlString() const { return urlString_; }
    // The tap's handler.
    void onTaped();

  private:
    void setup();
    void updateFrame();

    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Label> content_;
    std::string urlString_;
    std::weak_ptr<VXPublicServiceProfileViewUrlDelegate> delegate_;
};
