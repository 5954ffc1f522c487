/*
 * Searches the geocoder's places by words and delivers the answer through the main queue. find
 * does the whole search at once: it splits the query, filters the places, converts their
 * coordinates and sorts them. Starting a search calls find straight away and delays only the
 * delivery. The object and the delayed task share a Running record, whose call is set while an
 * answer is still due.
 */
#include "platform/device/LocalSearch.h"

#include <algorithm>
#include <sstream>

#include "platform/base/Queue.h"
#include "platform/device/ChinaDatum.h"

namespace device {
namespace {

std::vector<std::string> wordsOf(const std::string& query) {
    std::vector<std::string> words;
    std::string word;
    // Blanks of both widths part the words.
    const std::string wide = "\u3000";
    std::string text = query;
    // Each replacement takes out one wide blank and puts none in, so searching again from the
    // start comes to an end.
    for (size_t at = text.find(wide); at != std::string::npos; at = text.find(wide))
        text.replace(at, wide.size(), " ");
    std::istringstream in(text);
    while (in >> word) words.push_back(word);
    return words;
}

// Plain, case-sensitive substring tests, in any order of the words. An empty list would match
// every place, so find turns it away first.
bool matches(const Placemark& mark, const std::vector<std::string>& words) {
    std::string haystack = mark.name;
    for (const std::string& line : mark.addressDictionary.FormattedAddressLines) haystack += "\n" + line;
    // These three are joined without a break, so a word may run across them: "AB" and "CD" match
    // "ABCD". The line breaks above keep address lines apart.
    haystack += "\n" + mark.administrativeArea + mark.locality + mark.subLocality;
    return std::all_of(words.begin(), words.end(), [&haystack](const std::string& word) {
        return haystack.find(word) != std::string::npos;
    });
}

const char* searchErrorMessage(int code) {
    return code == LocalSearchErrorCanceled ? "The search was cancelled" : "No place was found";
}

}  // namespace

struct LocalSearch::Running {
    CompletionHandler completion;
    std::shared_ptr<base::DelayedCall> call;
};

LocalSearch::LocalSearch(LocalSearchRequest request) : request_(std::move(request)) {}

LocalSearch::~LocalSearch() = default;

std::optional<LocalSearchResponse> LocalSearch::find(const LocalSearchRequest& request) {
    const std::vector<std::string> words = wordsOf(request.naturalLanguageQuery);
    if (words.empty()) return std::nullopt;
    std::vector<MapItem> items;
    for (const GeocoderPlace& place : Geocoder::places()) {
        if (!matches(place.placemark, words)) continue;
        Placemark shown = place.placemark;
        // Converted before sorting, so that the region test, the distances and the bounding region
        // use the coordinates the caller gets.
        shown.location.coordinate = ChinaDatum::wgsToGcj(shown.location.coordinate);
        items.push_back(MapItem::withPlacemark(std::move(shown)));
    }
    if (items.empty()) return std::nullopt;
    Location centre;
    centre.coordinate = request.region.center;
    // Items inside the region precede those outside, even nearer ones; distance orders each group,
    // and ties keep the table's order.
    std::stable_sort(items.begin(), items.end(), [&](const MapItem& a, const MapItem& b) {
        const bool aIn = request.region.contains(a.placemark.location.coordinate);
        const bool bIn = request.region.contains(b.placemark.location.coordinate);
        if (aIn != bIn) return aIn;
        return a.placemark.location.distanceFromLocation(centre) <
               b.placemark.location.distanceFromLocation(centre);
    });
    std::vector<Coordinate2D> points;
    for (const MapItem& item : items) points.push_back(item.placemark.location.coordinate);
    return LocalSearchResponse{std::move(items), regionBounding(points, 0.2, 1000)};
}

void LocalSearch::startWithCompletionHandler(CompletionHandler completion) {
    // An earlier search still waiting ends with the cancelled error; one already answered has no
    // call left, and cancel() then tells nobody.
    if (running_) cancel();
    auto running = std::make_shared<Running>();
    running->completion = std::move(completion);
    running_ = running;
    std::optional<LocalSearchResponse> response = find(request_);
    // The task holds the search's state, so that it answers even when this object is gone.
    running->call = base::mainQueue().asyncAfter(kSearchDelay, [running, response = std::move(response)] {
        // Taken out and cleared before the completion runs, so that isSearching() is already false
        // inside it and it may start another search.
        CompletionHandler done = std::move(running->completion);
        running->call.reset();
        if (!done) return;
        if (response)
            done(response, std::nullopt);
        else
            done(std::nullopt, LocalSearchError{LocalSearchErrorPlacemarkNotFound,
                                                searchErrorMessage(LocalSearchErrorPlacemarkNotFound)});
    });
}

void LocalSearch::cancel() {
    auto running = std::move(running_);
    if (!running || !running->call) return;
    running->call->cancel();
    running->call.reset();
    CompletionHandler done = std::move(running->completion);
    if (!done) return;
    // Queued, so that the completion does not run inside cancel().
    base::mainQueue().async([done = std::move(done)] {
        done(std::nullopt,
             LocalSearchError{LocalSearchErrorCanceled, searchErrorMessage(LocalSearchErrorCanceled)});
    });
}

bool LocalSearch::isSearching() const {
    return running_ && running_->call != nullptr;
}

}  // namespace device
