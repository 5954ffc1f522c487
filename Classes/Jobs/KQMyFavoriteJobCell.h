#pragma once

#include <memory>
#include <string>

#include "Classes/Jobs/KQShowAllPositionController.h"

struct KQSearResultModel;

namespace ui {
class TableView;
}

// One favourite position: the row of a company's position list (company, salary, place, the
// requirement line with the distance, the duties, the company's badge), its title followed by
// the time the position was collected.
class KQMyFavoriteJobCell : public KQShowAllPositionCell {
  public:
    static constexpr const char* kReuseIdentifier = "FavoriteJobCell";

    explicit KQMyFavoriteJobCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQMyFavoriteJobCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQMyFavoriteJobCell"; }

    // Keeps the item and shows it as the company list's row does (writing its defaults into the
    // item), the title in the label's font with "(ApplyCreateDateTime)" in 12 points after it.
    void setModel(std::shared_ptr<KQSearResultModel> model);
};
