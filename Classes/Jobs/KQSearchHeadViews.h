#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

// The section headers of the search tab and the classifications screen: table cells of the
// screens' layouts, dequeued by identifier and shown inside a plain view of their frame.

// An image and a title: the hot list's header ("rmHeadView" on the search tab, "HeadView" for
// both sections of the classifications screen).
class HotClassificationsHeadView : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "rmHeadView";
    static constexpr const char* kPlainReuseIdentifier = "HeadView";

    // A header with its views in place.
    template <class Head, class... Args>
    static std::shared_ptr<Head> make(Args&&... args) {
        auto head = std::make_shared<Head>(std::forward<Args>(args)...);
        head->buildViews();
        return head;
    }

    explicit HotClassificationsHeadView(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "HotClassificationsHeadView"; }
    // Lays the outlets over the cell's own views (once the cell is shared).
    virtual void buildViews();

    [[nodiscard]] std::shared_ptr<ui::ImageView> imgView() const { return imgView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> textLab() const { return textLab_.lock(); }

    // The header in a new plain view of its frame, sized with it.
    [[nodiscard]] std::shared_ptr<ui::View> wrapped();

    void layoutSubviews() override;

  private:
    std::weak_ptr<ui::ImageView> imgView_;
    std::weak_ptr<ui::Label> textLab_;
};

// The class grid's header: image, title, an arrow turned by half a turn while the grid shows,
// and a button over it all that asks for the grid to be shown or hidden.
class ClassificationsHeadView : public HotClassificationsHeadView {
  public:
    static constexpr const char* kFoldingReuseIdentifier = "flHeadView";

    ClassificationsHeadView();
    std::string className() const override { return "ClassificationsHeadView"; }
    void buildViews() override;

    [[nodiscard]] std::shared_ptr<ui::ImageView> jiantouImg() const { return jiantouImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> switchBtn() const { return switchBtn_.lock(); }
    std::function<void()> switchViewBlock;
    // The switch button's action.
    void switchView();

    void layoutSubviews() override;

  private:
    std::weak_ptr<ui::ImageView> jiantouImg_;
    std::weak_ptr<ui::Button> switchBtn_;
};

// The history's header: its title and a clear button.
class SearchHistoryHeadView : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "lsHeadView";

    SearchHistoryHeadView();
    std::string className() const override { return "SearchHistoryHeadView"; }
    void buildViews();

    [[nodiscard]] std::shared_ptr<ui::Label> textLab() const { return textLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> cleanButton() const { return cleanButton_.lock(); }
    std::function<void()> cleanSearchHistory;
    // The clear button's action.
    void cleanHistory();

    [[nodiscard]] std::shared_ptr<ui::View> wrapped();
    void layoutSubviews() override;

  private:
    std::weak_ptr<ui::Label> textLab_;
    std::weak_ptr<ui::Button> cleanButton_;
};

// Registers the three header cells with a table under their identifiers.
void registerSearchHeadViews(ui::TableView& table);
