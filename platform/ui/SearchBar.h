#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Button;
class SearchBar;
class SearchDisplayController;
class TextField;

// What a search bar tells; every call is optional.
class SearchBarDelegate {
  public:
    virtual ~SearchBarDelegate() = default;
    // A refusal keeps the keyboard down and the search display inactive.
    virtual bool searchBarShouldBeginEditing(SearchBar& searchBar) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar& searchBar) {}
    virtual void searchBarTextDidEndEditing(SearchBar& searchBar) {}
    // After each keystroke that changed the text (typing, deleting, the clear button).
    virtual void searchBarTextDidChange(SearchBar& searchBar, const std::string& searchText) {}
    // The keyboard's search key.
    virtual void searchBarSearchButtonClicked(SearchBar& searchBar) {}
    virtual void searchBarCancelButtonClicked(SearchBar& searchBar) {}
};

enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };

// A bar holding one field for a search key, 44 points high, with a cancel button at its right
// while a search display is active (or showsCancelButton is set). Typing into the field, its
// search key and the cancel button reach the delegate; a search display tied to the bar hears
// them too, before the delegate for the beginning, after it for the rest. Setting the text in
// code tells nobody, as on the phone. Main thread only.
class SearchBar : public View {
  public:
    static constexpr double kHeight = 44;
    static constexpr double kMargin = 8;
    static constexpr double kCancelWidth = 52;

    explicit SearchBar(Rect frame = {});
    ~SearchBar() override;
    std::string className() const override { return "SearchBar"; }

    [[nodiscard]] const std::string& text() const;
    void setText(const std::string& text);
    [[nodiscard]] const std::optional<std::string>& placeholder() const;
    void setPlaceholder(std::optional<std::string> placeholder);
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    [[nodiscard]] bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    std::optional<Color> barTintColor;

    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
    [[nodiscard]] std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    // The field the keyboard types into, and the cancel button.
    [[nodiscard]] const std::shared_ptr<TextField>& searchField() const { return field_; }
    [[nodiscard]] const std::shared_ptr<Button>& cancelButton() const { return cancel_; }
    [[nodiscard]] bool isEditing() const;

    // The field takes the keyboard, or gives it up.
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Lays the field and the button out at once: a bar is mostly a table's header, which
    // nothing lays out later.
    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;
    // As wide as it is (or as asked), kHeight high.
    Size sizeThatFits(Size size) const override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    friend class SearchDisplayController;
    class FieldDelegate;

    void fieldBeganEditing();
    void fieldEndedEditing();
    void fieldChanged();
    void searchKeyPressed();
    void cancelPressed();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    // The display tied to the bar (set by SearchDisplayController).
    std::weak_ptr<SearchDisplayController> display_;
    bool showsCancelButton_ = false;
};

}  // namespace ui
