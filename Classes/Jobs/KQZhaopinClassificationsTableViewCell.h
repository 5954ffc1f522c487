#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Jobs/KQPositionClassificationsModel.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui

// A row of four names of the job-class grids (the search tab's classes, the classifications
// screen's hot names and classes). Under the row of the unfolded class its sub-classes follow
// on dark rows of four, the last one filled out, with a pointer from the class to them.
class KQZhaopinClassificationsTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQZhaopinClassificationsTableViewCell";
    static constexpr int kColumns = 4;
    // The grid's distance from the row's sides.
    static constexpr double kGridInset = 12;
    // The sub-class rows' background: red 53, green 57, blue 66.
    static ui::Color subClassColor() { return ui::Color::rgb255(53, 57, 66); }

    // Sizes of a grid: button width and height, row height.
    struct Sizes {
        double bw = 0;
        double bh = 43;
        double ch = 44;
        // (screen width - 24 - 3) / 4, the other two as above.
        static Sizes forWidth(double screenWidth);
        // A grid row: ch, or under an unfolded class with sub-classes bh + (their rows) x ch.
        [[nodiscard]] double rowHeight(size_t subClassCount, bool holdsUnfolded) const;
    };

    // The unfolded class of a class grid: at most one at a time, none at start.
    struct Unfolding {
        using Classes = std::vector<KQPositionClassificationsModel::JobClass>;
        // The index of the unfolded class; -1 for none.
        int selectedIndex = -1;

        // A tap on the class at index: it unfolds, or folds when it is the unfolded one. Gives the
        // rows that hold the new and the old unfolded class, each once, for reloading.
        std::vector<int> toggle(int index);
        // A class the list no longer has is folded.
        void fit(const Classes& classes);
        // The sub-classes of the unfolded class; none when no class is unfolded.
        [[nodiscard]] const std::vector<std::string>& subClasses(const Classes& classes) const;
        // The height of grid row `row`.
        [[nodiscard]] double rowHeight(const Sizes& sizes, const Classes& classes, int row) const;
    };

    // The classes' names in their order.
    [[nodiscard]] static std::vector<std::string> namesOf(const Unfolding::Classes& classes);

    // How a screen lays its grid out.
    struct Look {
        // The buttons go into the content view (clearing its subviews of tag 0 and more)
        // instead of the button view.
        bool intoContentView = false;
        double fontSize = 12;
        // The button view gets a one-point border in the group-table background colour.
        bool border = true;
    };
    using Action = std::function<void(ui::Button& button)>;

    // Rows of four needed for count names (rounded up).
    [[nodiscard]] static int rowsFor(size_t count) { return static_cast<int>((count + kColumns - 1) / kColumns); }

    static std::shared_ptr<KQZhaopinClassificationsTableViewCell> make(
        std::string reuseIdentifier = kReuseIdentifier);
    KQZhaopinClassificationsTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "KQZhaopinClassificationsTableViewCell"; }

    [[nodiscard]] std::shared_ptr<ui::View> pointing() const { return pointing_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> pointingView() const { return pointingView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> buttonsView() const { return buttonsView_.lock(); }

    // Shows row `row` of names: a button tagged with its index per name, running action. When
    // selectedIndex lies in this row and subClasses (those of the class at selectedIndex) is not
    // empty, the sub-class rows follow, their buttons tagged with the sub-index and running
    // subAction.
    void showRow(int row, const std::vector<std::string>& names, int selectedIndex,
                 const std::vector<std::string>& subClasses, const Sizes& sizes, const Look& look,
                 const Action& action, const Action& subAction);

    void layoutSubviews() override;

  private:
    // The nib's part: the button view and the pointer over the cell's own views.
    void awake();

    std::weak_ptr<ui::View> pointing_;
    std::weak_ptr<ui::View> pointingView_;
    std::weak_ptr<ui::View> buttonsView_;
};
