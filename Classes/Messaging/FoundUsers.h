#pragma once

// What the two lists of found users share, the user search and the address-book matching: ten
// a page up to the total the last answer counted, each row opening the user's details.

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Kit/lists/KQPagedList.h"
#include "platform/ui/TableView.h"

namespace ui {
class Label;
class TextField;
class TextFieldDelegate;
class ViewController;
}  // namespace ui

namespace FoundUsers {

// A new search: the rows go at once and page 1 is asked for.
template <class Records>
void restart(KQPagedList& pages, Records& records, ui::TableView* table) {
    records.clear();
    if (table) table->reloadData();
    pages.reset();
}

// The next page, unless the list holds every match the last answer counted: then nothing is
// asked and the footer shows the end.
void loadMore(KQPagedList& pages, std::size_t held, int64_t count, ui::TableView* table);

// The top of a search page, laid out on the screen's grouped background: the cancel item that
// pops the screen, the search field (its return key searches, delegate the given one) and the
// label of the number found under it; `tableTop` is where the list starts.
struct SearchTop {
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::Label> countLab;
    double tableTop = 0;
};
SearchTop layOutSearchTop(ui::ViewController& screen, const std::weak_ptr<ui::TextFieldDelegate>& delegate,
                          const std::string& fieldOutlet, const std::string& placeholder);

// The user's details page, without its toolbar, pushed on the screen's navigation controller.
void openDetails(ui::ViewController& screen, const std::string& userId);

}  // namespace FoundUsers
