#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

struct KQSearResultModel;

namespace ui {
class Button;
class Label;
}  // namespace ui

// A position's summary inside another screen (the nib "KQPositionInfo", 200 points high): title
// and kind of work, salary, company with its nature and size, publication date, experience, head
// count, education, area and e-mail, with a link to the position's map. The host loads the nib,
// gives it a width and sets the item.
class KQPositionInfo : public ui::View {
  public:
    static constexpr const char* kNibName = "KQPositionInfo";
    static constexpr double kHeight = 200;

    // Registers the nib (repeating is harmless) and loads it; nullptr only if the nib fails.
    static std::shared_ptr<KQPositionInfo> loadFromNib();
    std::string className() const override { return "KQPositionInfo"; }

    // Keeps the item (shared with the list that holds it) and shows it.
    void setModel(std::shared_ptr<KQSearResultModel> model);
    [[nodiscard]] const std::shared_ptr<KQSearResultModel>& model() const { return model_; }

    // "若干" for no or a negative head count, else "%d人".
    [[nodiscard]] static std::string hiringText(int hiring);

    // The map link: the position's place on the show-location screen, pushed by the screen that
    // shows this view.
    void showOnMapView(ui::Button& sender);
    // Pushes the show-location screen with the pin's title, the address text and the coordinate
    // (decimal texts, 0 when they do not read) on the navigation controller of the screen that
    // shows `from`. The company block's map link goes the same way.
    static void pushLocation(const ui::View& from, const std::string& title, const std::string& text,
                             const std::string& latitude, const std::string& longitude);

    [[nodiscard]] std::shared_ptr<ui::Label> positonName() const { return positonName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> positonType() const { return positonType_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary() const { return salary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> xingzhi() const { return xingzhi_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> guimo() const { return guimo_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> publicTime() const { return publicTime_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> experience() const { return experience_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> num() const { return num_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> edu() const { return edu_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> address() const { return address_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> email() const { return email_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> mapBtn() const { return mapBtn_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();

    std::shared_ptr<KQSearResultModel> model_;
    std::weak_ptr<ui::Label> positonName_;
    std::weak_ptr<ui::Label> positonType_;
    std::weak_ptr<ui::Label> salary_;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Label> xingzhi_;
    std::weak_ptr<ui::Label> guimo_;
    std::weak_ptr<ui::Label> publicTime_;
    std::weak_ptr<ui::Label> experience_;
    std::weak_ptr<ui::Label> num_;
    std::weak_ptr<ui::Label> edu_;
    std::weak_ptr<ui::Label> address_;
    std::weak_ptr<ui::Label> email_;
    std::weak_ptr<ui::Button> mapBtn_;
};
