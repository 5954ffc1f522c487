#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Button;
class ImageView;
class Label;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton
};
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// A table row. Custom content goes into contentView; the standard styles lay out a text
// label, a detail label (none in the default style) and an image view in it. The table
// sets the frame (always the table's width) and selection.
class TableViewCell : public View {
  public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
    ~TableViewCell() override;
    std::string className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    std::shared_ptr<View> contentView() const;
    std::shared_ptr<Label> textLabel() const;
    // nullptr in the default style.
    std::shared_ptr<Label> detailTextLabel() const;
    std::shared_ptr<ImageView> imageView() const;

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);

    // The segue of the table's screen that selecting this row runs (a scene's cell wired to
    // the next screen); empty: none. The table lets its screen prepare the destination, with
    // the cell as sender, before its selection callback, and shows the destination after it.
    std::string segueIdentifier;

    // Unset: the table's separator inset applies.
    std::optional<EdgeInsets> separatorInset;
    EdgeInsets layoutMargins{8, 15, 8, 15};

    // The round delete control at the row's left while the table edits a deletable row; a tap
    // on it shows the delete button.
    std::shared_ptr<Button> editingControl() const { return editingControl_; }
    // The swipe-to-delete button, while it shows.
    std::shared_ptr<Button> deleteConfirmationButton() const { return deleteButton_; }
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }

    // Called before the cell comes back from a dequeue.
    virtual void prepareForReuse();
    // The height the cell needs at its width once filled and laid out, for the template-cell
    // height cache: by default the bottom of the content view's lowest shown subview. A cell
    // whose content does not say so itself (a margin below, views that grow) overrides it.
    virtual double fittingHeight() const;

    void layoutSubviews() override;
    void draw(Canvas& canvas, const Rect& rect) const override;

    // --- The table's side.
    void showDeleteConfirmation(const std::string& title, std::function<void()> onPress);
    void hideDeleteConfirmation();
    // Shows the editing control calling onTap, or takes it away when onTap is empty.
    void setEditingControl(std::function<void()> onTap);
    void setSeparator(TableViewCellSeparatorStyle style, const Color& color, const EdgeInsets& tableInset);

  private:
    // Subviews join once the cell is owned by a shared pointer (not inside the constructor).
    void install() const;
    double accessoryWidth() const;
    void updateSelectionViews();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> defaultSelectedBackground_;
    std::shared_ptr<Button> deleteButton_;
    std::shared_ptr<Button> editingControl_;
    mutable bool installed_ = false;
    bool selected_ = false;
    bool highlighted_ = false;
    // Whether the selection look is shown, and what the labels and image held before it.
    bool litShown_ = false;
    std::array<bool, 3> ownHighlights_{};
    bool editing_ = false;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::None;
    Color separatorColor_;
    EdgeInsets tableSeparatorInset_;
};

}  // namespace ui
