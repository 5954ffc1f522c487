#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace ui {

class BarButtonItem;
class Button;
class Image;
class Label;
class ViewController;

enum class BarStyle { Default, Black };

// What a new bar starts with; the app sets these once at launch for every bar.
struct NavigationBarAppearance {
    std::shared_ptr<const Image> backgroundImage;
    std::shared_ptr<const Image> shadowImage;
    std::optional<Color> tintColor;     // items
    std::optional<Color> barTintColor;  // the bar itself
    Font titleFont = Font::boldSystemFont(17);
    Color titleColor = Color::black();
    BarStyle barStyle = BarStyle::Default;
    bool translucent = true;
    // Titles of the bar's button items; unset colours follow the tint.
    Font itemFont = Font::systemFont(16);
    std::optional<Color> itemColor;
    std::optional<Color> disabledItemColor;
};

// The bar at the top of a navigation controller: the top controller's title (or title
// view), its left and right items as buttons, and a back button when there is a screen
// to go back to. It is 64 points high, the status bar's 20 included.
class NavigationBar : public View {
  public:
    static constexpr double kHeight = 64;
    static constexpr double kContentHeight = 44;

    explicit NavigationBar(Rect frame = {});
    ~NavigationBar() override;
    std::string className() const override { return "NavigationBar"; }
    static NavigationBarAppearance& appearance();

    std::shared_ptr<const Image> backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<const Image> image) { backgroundImage_ = std::move(image); }
    std::shared_ptr<const Image> shadowImage() const { return shadowImage_; }
    void setShadowImage(std::shared_ptr<const Image> image) { shadowImage_ = std::move(image); }
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color) { barTintColor_ = std::move(color); }
    const Font& titleFont() const { return titleFont_; }
    const Color& titleColor() const { return titleColor_; }
    void setTitleTextAttributes(const Font& font, const Color& color);
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    // The look of the button items' titles (disabled: the disabled colour).
    void setItemTextAttributes(const Font& font, std::optional<Color> color,
                               std::optional<Color> disabledColor);

    // The screens whose items the bar shows: top, and the one below it (nullptr: none).
    void showItems(const std::shared_ptr<ViewController>& top,
                   const std::shared_ptr<ViewController>& previous);
    // Re-reads the items. Screens change their titles and items at any time (an item set or
    // taken away, an item's title or enabled state, the title view, the back item): the bar
    // notices by itself before each layout pass and each touch, so nobody needs to call this.
    void syncItems();
    // Runs when the back button is tapped.
    std::function<void()> onBack;

    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    // nullptr while no back button shows.
    std::shared_ptr<Button> backButton() const;
    // The views of the left and right items (buttons, or the items' custom views).
    std::vector<std::shared_ptr<View>> leftItemViews() const;
    std::vector<std::shared_ptr<View>> rightItemViews() const;

    void layoutIfNeeded() override;
    void layoutSubviews() override;
    std::shared_ptr<View> hitTest(Point point) override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    // What the bar last took from its screens, to tell when they changed.
    struct ShownItems;
    [[nodiscard]] ShownItems itemsNow() const;
    // Re-reads the items when they differ from what the bar shows.
    void syncItemsIfChanged();
    struct ItemView {
        const BarButtonItem* item = nullptr;
        std::shared_ptr<View> view;
    };
    // The items' views without a label of their own are labelled `label` (the side's outlet
    // name), by which the window trials find them.
    std::vector<ItemView> syncSide(const std::string& label,
                                   const std::vector<std::shared_ptr<BarButtonItem>>& items,
                                   std::vector<ItemView>& old);
    std::shared_ptr<View> makeItemView(const std::shared_ptr<BarButtonItem>& item);
    void updateButton(Button& button, const BarButtonItem& item);

    std::shared_ptr<const Image> backgroundImage_;
    std::shared_ptr<const Image> shadowImage_;
    std::optional<Color> barTintColor_;
    Font titleFont_;
    Color titleColor_;
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = true;
    Font itemFont_;
    std::optional<Color> itemColor_;
    std::optional<Color> disabledItemColor_;

    std::weak_ptr<ViewController> top_;
    std::weak_ptr<ViewController> previous_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<Button> backButton_;
    bool backShown_ = false;
    std::vector<ItemView> left_;
    std::vector<ItemView> right_;
    std::unique_ptr<ShownItems> shown_;
};

}  // namespace ui
