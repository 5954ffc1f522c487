#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/MapGeometry.h"
#include "platform/device/MapItem.h"

namespace device {

struct LocalSearchRequest {
    std::string naturalLanguageQuery;
    CoordinateRegion region;  // where the user looks; nearer places come first
};

struct LocalSearchResponse {
    std::vector<MapItem> mapItems;
    CoordinateRegion boundingRegion;  // holds every item, with a margin
};

enum LocalSearchErrorCode : int {
    LocalSearchErrorUnknown = 1,
    LocalSearchErrorPlacemarkNotFound = 4,
    LocalSearchErrorCanceled = 10,
};

struct LocalSearchError {
    int code = LocalSearchErrorPlacemarkNotFound;
    std::string message;
};

// A search for places by words, over the geocoder's table of places (Geocoder::places()):
// a place is found when each blank-separated word of the query is part of its name or its
// address. Items come nearest to the request region's centre first, with coordinates in the
// map's datum (GCJ-02 in China), as the map draws them.
//
// One search per object. Like the phone's, a started search runs to its answer even when its
// owner lets the object go (only cancel() stops it), so completions must hold their screen
// weakly. The answer comes on the main queue a moment later, never inside start.
class LocalSearch {
  public:
    // response is set exactly when error is not.
    using CompletionHandler = std::function<void(const std::optional<LocalSearchResponse>& response,
                                                 const std::optional<LocalSearchError>& error)>;

    explicit LocalSearch(LocalSearchRequest request);
    ~LocalSearch();

    void startWithCompletionHandler(CompletionHandler completion);
    // A running search ends with LocalSearchErrorCanceled.
    void cancel();
    [[nodiscard]] bool isSearching() const;

    // Seconds of the clock a search takes.
    static constexpr double kSearchDelay = 0.3;

    // The search's answer, at once: what a started search will report.
    [[nodiscard]] static std::optional<LocalSearchResponse> find(const LocalSearchRequest& request);

    LocalSearch(const LocalSearch&) = delete;
    LocalSearch& operator=(const LocalSearch&) = delete;

  private:
    struct Running;
    LocalSearchRequest request_;
    std::shared_ptr<Running> running_;
};

}  // namespace device
