#pragma once

#include <memory>
#include <string>

#include "Classes/Jobs/KQMyFavoriteJobCell.h"

// One position the seeker applied to: the position row of the lists, its title followed by
// "(time of the application)" in 12 points, the area the province of the record's own `Area`
// ("未填写" when it has none).
class KQApplyRecordCell : public KQMyFavoriteJobCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQApplyRecordCell";

    explicit KQApplyRecordCell(std::string reuseIdentifier = kReuseIdentifier)
        : KQMyFavoriteJobCell(std::move(reuseIdentifier)) {}
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQApplyRecordCell"; }

    void setModel(std::shared_ptr<KQSearResultModel> model);
};
