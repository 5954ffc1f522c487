#pragma once

#include <memory>
#include <utility>

class KQFuliView;
class KQPositionInfo;
struct KQSearResultModel;

namespace ui {
class ScrollView;
class View;
}  // namespace ui

// The position part of a position page, shared by the seekers' page from lists and the
// company's own posted-position page: in a vertical scroll view on the group background, the
// summary block (200 high), a white strip, the welfare tags (three to a row) and two white
// boxes, "岗位职责" and "任职资格", each as high as its text.
namespace KQPositionTab {

// A scroll view filling root but bottomInset at its bottom (no vertical indicator), named by
// outlet, with a content view as wide as itself.
std::pair<std::shared_ptr<ui::ScrollView>, std::shared_ptr<ui::View>> scrollView(ui::View& root, double bottomInset,
                                                                               const char* outlet);
// Ends the content at bottom and lets the scroll view scroll that far.
void finishContent(ui::ScrollView& scroll, ui::View& content, double bottom);

struct Views {
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<KQPositionInfo> info;
    std::shared_ptr<KQFuliView> fuli;
};
// Builds the position part of model on root. An absent welfare text has no tags; an empty one
// is one (empty) tag.
Views build(ui::View& root, double bottomInset, const char* outlet, const std::shared_ptr<KQSearResultModel>& model);

}  // namespace KQPositionTab
