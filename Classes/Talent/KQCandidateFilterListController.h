#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"

class KQFilterChooserController;
struct KQReceiveResumeModel;

namespace ui {
class Label;
}  // namespace ui

// What the company's interview management and applicant management share: filter captions in a
// bar above a list of candidates paged by an anchored backend action (the first page "more" from
// no anchor, later pulls "new" rows on top, load-more "more" pages after them). Each filter opens
// its chooser; a choice changes the caption and the value sent, and the list starts over from
// page 1 when it is shown again (several choices in a row: one restart). Every filter header is
// sent, empty for "不限".
//
// Answers of requests sent before a restart are dropped; a page that does not arrive is asked for
// again, a first one under the no-network placeholder with the header ended; the load-more page is
// raised only by a page that came. Main thread only.
class KQCandidateFilterListController
    : public KQRecordTableController<KQReceiveResumeModel, ui::TableViewCell, KQTableScreen> {
  public:
    static constexpr double kFilterBarHeight = 44;

    // One filter: its caption label, its chooser and the header it fills.
    struct Filter {
        // The caption label's outlet name.
        std::string outlet;
        // The caption before any choice and after "不限".
        std::string caption;
        std::string chooserTitle;
        // The options after "不限"; none: the company's positions, sent by id.
        std::vector<std::string> options;
        std::string header;
        // "男" is sent as "1", "女" as "0".
        bool genderCode = false;
    };
    // The filters both lists have: the company's positions (caption label named outlet), the
    // job type and the gender.
    [[nodiscard]] static Filter positionFilter(std::string outlet);
    [[nodiscard]] static Filter typeFilter();
    [[nodiscard]] static Filter genderFilter();
    // Rows binding: the record into a cell of that class.
    template <class Cell>
    static void bindAs(ui::TableViewCell& cell, const std::shared_ptr<KQReceiveResumeModel>& record,
                       const ui::IndexPath&) {
        if (auto row = dynamic_cast<Cell*>(&cell)) row->setModel(record);
    }

    std::optional<std::string> pageName() const override { return pageName_; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadNewData() { pages_.refresh(); }
    void loadMoreData() { pages_.loadMore(); }
    // A filter control's action: pushes the chooser of the filter at index.
    void chooseFilter(int index);

    [[nodiscard]] const std::vector<std::shared_ptr<KQReceiveResumeModel>>& dataArr() const {
        return rows_.records;
    }
    [[nodiscard]] int32_t loadMorePage() const { return pages_.nextPage(); }
    [[nodiscard]] int32_t loadNewPage() const { return pages_.newPage(); }
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }
    [[nodiscard]] bool isNeedRefresh() const { return isNeedRefresh_; }
    // The value a filter sends; its caption label.
    [[nodiscard]] const std::string& filterValue(int index) const;
    [[nodiscard]] std::shared_ptr<ui::Label> captionLabel(int index) const;

  protected:
    KQCandidateFilterListController(KQPagePolicy policy, std::vector<Filter> filters, Rows rows,
                                    std::string title, std::string pageName);

    [[nodiscard]] virtual std::shared_ptr<KQFilterChooserController> makeChooser() const = 0;
    // A first page answered with another status than "1": the screen says so.
    virtual void firstPageRefused(const nlohmann::json& envelope) = 0;
    // The block a resume page opened from a row runs after it moved the candidate's state: the
    // list starts over from page 1 when shown again. Holds the list weakly.
    [[nodiscard]] std::function<void()> reloadWhenShownAgain();

  private:
    void choose(int index, const std::string& text, const std::optional<std::string>& ID);

    const std::string title_;
    const std::string pageName_;
    std::vector<Filter> filters_;
    std::vector<std::string> values_;
    std::vector<std::weak_ptr<ui::Label>> captions_;
    bool isNeedRefresh_ = false;
    KQPagedList pages_;
};
