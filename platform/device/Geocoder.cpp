/*
 * Looks places up in a table and delivers the answer later on the main queue. Both lookups copy
 * the table, sort it by radius, gather their matches at once and pass them to answer(), which
 * holds them back for kLookupDelay. pending_ marks the one running request and pendingCompletion_
 * keeps its callback, so the two are set and cleared together. Refusals and cancellations go out
 * through post() instead. Queued blocks watch alive_ through a weak pointer and do nothing once
 * the geocoder is gone.
 */
#include "platform/device/Geocoder.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/Settings.h"

namespace device {
namespace {

// The radius also serves as the location's horizontal accuracy, and formattedAddress becomes the
// single address line. The country is fixed here, so a caller with another one must replace it
// afterwards.
GeocoderPlace makePlace(const std::string& name, double latitude, double longitude, double radius,
                        const std::string& state, const std::string& city, const std::string& subLocality,
                        const std::string& formattedAddress) {
    GeocoderPlace place;
    Placemark& mark = place.placemark;
    mark.name = name;
    mark.country = "中国";
    mark.administrativeArea = state;
    mark.locality = city;
    mark.subLocality = subLocality;
    mark.location.coordinate = {latitude, longitude};
    mark.location.horizontalAccuracy = radius;
    mark.addressDictionary = {{formattedAddress}, mark.country, state, city, subLocality};
    place.radius = radius;
    return place;
}

std::vector<GeocoderPlace> builtInPlaces() {
    // The default fix (水贝) lies in three places: the quarter, its district and the city.
    return {
        makePlace("水贝", 22.5470, 114.1220, 3'000, "广东省", "深圳市", "罗湖区",
                  "中国广东省深圳市罗湖区水贝"),
        makePlace("罗湖区", 22.5485, 114.1315, 8'000, "广东省", "深圳市", "罗湖区", "中国广东省深圳市罗湖区"),
        makePlace("科技园", 22.5400, 113.9500, 3'000, "广东省", "深圳市", "南山区",
                  "中国广东省深圳市南山区科技园"),
        makePlace("深圳市", 22.5431, 114.0579, 40'000, "广东省", "深圳市", "", "中国广东省深圳市"),
        makePlace("广州市", 23.1291, 113.2644, 40'000, "广东省", "广州市", "", "中国广东省广州市"),
        makePlace("北京市", 39.9042, 116.4074, 50'000, "北京市", "北京市", "", "中国北京市"),
        makePlace("上海市", 31.2304, 121.4737, 50'000, "上海市", "上海市", "", "中国上海市"),
    };
}

// The table of the file named by "device.placesFile"; nullopt (and a message) when it
// cannot be read or holds no valid place.
std::optional<std::vector<GeocoderPlace>> placesFromFile(const std::string& path) {
    const std::optional<std::string> content = base::files::read(path);
    // A file that cannot be read or parsed leaves the list unset, skips the loop and ends in the
    // same fallback as a file without valid entries.
    const std::optional<nlohmann::json> list = content ? base::parseJson(*content) : std::nullopt;
    std::vector<GeocoderPlace> places;
    if (list && list->is_array()) {
        for (const nlohmann::json& entry : *list) {
            if (!entry.is_object()) continue;
            const auto number = [&entry](const char* key) {
                // A missing key gives nullopt, and the entry is then dropped whole rather than
                // placed at zero.
                auto it = entry.find(key);
                return it == entry.end() ? std::nullopt : base::jsonDouble(*it);
            };
            const auto latitude = number("latitude"), longitude = number("longitude"),
                       radius = number("radius");
            if (!latitude || !longitude || !radius || !(Coordinate2D{*latitude, *longitude}.isValid()))
                continue;
            GeocoderPlace place =
                makePlace(base::jsonText(entry, "name"), *latitude, *longitude, *radius,
                          base::jsonText(entry, "state"), base::jsonText(entry, "city"),
                          base::jsonText(entry, "subLocality"), base::jsonText(entry, "formattedAddress"));
            const std::string country = base::jsonText(entry, "country");
            // makePlace() put its fixed country in two places, the placemark and its address
            // dictionary; both have to change together.
            place.placemark.country = place.placemark.addressDictionary.Country = country;
            places.push_back(std::move(place));
        }
    }
    if (places.empty()) {
        std::fprintf(stderr, "geocoder: %s holds no valid place; the built-in places are used\n",
                     path.c_str());
        return std::nullopt;
    }
    return places;
}

struct Table {
    std::mutex mutex;
    // nullopt means that no table was set, while an empty vector is a table in its own right, in
    // which nothing is found.
    std::optional<std::vector<GeocoderPlace>> set;
};

Table& table() {
    static Table* instance = [] {
        auto* created = new Table;
        base::registerReset([created] {
            std::lock_guard lock(created->mutex);
            created->set.reset();
        });
        return created;
    }();
    return *instance;
}

const char* geocodeErrorMessage(int code) {
    switch (code) {
        case GeocodeErrorBusy:
            return "The geocoder is busy with another request";
        case GeocodeErrorCanceled:
            return "The request was cancelled";
        default:
            return "No place was found";
    }
}

// Most specific first.
void sortBySize(std::vector<GeocoderPlace>& places) {
    // The stable sort keeps table order among equal radii: 深圳市 and 广州市, both 40,000 m, stay in
    // that order.
    std::stable_sort(places.begin(), places.end(),
                     [](const GeocoderPlace& a, const GeocoderPlace& b) { return a.radius < b.radius; });
}

}  // namespace

std::vector<GeocoderPlace> Geocoder::places() {
    {
        // The lock ends with this block, so the settings and the file are read without it. The
        // file is parsed anew on each call, so a changed file or setting counts from the next
        // request.
        Table& t = table();
        std::lock_guard lock(t.mutex);
        if (t.set) return *t.set;
    }
    const std::string path = base::Settings::string("device.placesFile");
    if (!path.empty())
        if (auto fromFile = placesFromFile(path)) return *fromFile;
    return builtInPlaces();
}

// A request already running is unaffected, as its matches were gathered when it began.
void Geocoder::setPlaces(std::vector<GeocoderPlace> places) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.set = std::move(places);
}

// The number held is irrelevant; only the pointer's lifetime counts. It ends with the geocoder,
// and the weak copies in queued blocks then expire.
Geocoder::Geocoder() : alive_(std::make_shared<int>(0)) {}

Geocoder::~Geocoder() {
    if (pending_) pending_->cancel();
}

bool Geocoder::isGeocoding() const {
    return pending_ != nullptr;
}

void Geocoder::reverseGeocodeLocation(const Location& location, CompletionHandler completion) {
    std::vector<GeocoderPlace> candidates = places();
    sortBySize(candidates);
    std::vector<Placemark> found;
    if (location.coordinate.isValid()) {
        for (const GeocoderPlace& place : candidates) {
            // At 22.5470, 114.1220 this finds 水贝 (distance 0), 罗湖区 (about 1 km, within 8) and 深圳市
            // (about 7 km, within 40); 科技园, some 18 km off with a radius of 3 km, is left out.
            if (place.placemark.location.distanceFromLocation(location) <= place.radius)
                found.push_back(place.placemark);
        }
    }
    answer(std::move(found), std::move(completion));
}

void Geocoder::geocodeAddressString(const std::string& address, CompletionHandler completion) {
    std::vector<GeocoderPlace> candidates = places();
    sortBySize(candidates);
    std::vector<Placemark> found;
    // An empty text would be found in every address line and so match every place that has one.
    if (!address.empty()) {
        for (const GeocoderPlace& place : candidates) {
            const Placemark& mark = place.placemark;
            // An empty name is ruled out first, because find() reports an empty string as present
            // in any text. For the text "深圳市" the built-in table yields 水贝, 科技园, 罗湖区 and 深圳市: the
            // first three by their address lines, the last by its name too.
            const bool named = !mark.name.empty() && address.find(mark.name) != std::string::npos;
            const auto& lines = mark.addressDictionary.FormattedAddressLines;
            const bool inAddress = std::any_of(
                lines.begin(), lines.end(),
                [&address](const std::string& line) { return line.find(address) != std::string::npos; });
            if (named || inAddress) found.push_back(mark);
        }
    }
    answer(std::move(found), std::move(completion));
}

void Geocoder::answer(std::vector<Placemark> found, CompletionHandler completion) {
    // The refusal goes through the queue, and the running request keeps its own callback and
    // matches.
    if (pending_) {
        post(std::move(completion), {},
             GeocodeError{GeocodeErrorBusy, geocodeErrorMessage(GeocodeErrorBusy)});
        return;
    }
    pendingCompletion_ = std::move(completion);
    std::weak_ptr<int> alive = alive_;
    pending_ = base::mainQueue().asyncAfter(kLookupDelay, [this, alive, found = std::move(found)] {
        // This check must come before any use of this, which may already be destroyed.
        if (alive.expired()) return;
        // The callback moves to a local and pending_ is cleared before the call, so the callback
        // may start a new request without being told the geocoder is busy. No member is touched
        // after it, so it may also destroy the geocoder.
        CompletionHandler done = std::move(pendingCompletion_);
        pending_.reset();
        if (!done) return;
        if (found.empty())
            done({}, GeocodeError{GeocodeErrorNoResult, geocodeErrorMessage(GeocodeErrorNoResult)});
        else
            done(found, std::nullopt);
    });
}

void Geocoder::cancelGeocode() {
    if (!pending_) return;
    pending_->cancel();
    // Cleared before the cancellation is delivered, so a new request can start straight away.
    pending_.reset();
    post(std::move(pendingCompletion_), {},
         GeocodeError{GeocodeErrorCanceled, geocodeErrorMessage(GeocodeErrorCanceled)});
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    pendingCompletion_ = nullptr;
}

void Geocoder::post(CompletionHandler completion, std::vector<Placemark> found,
                    std::optional<GeocodeError> error) {
    // Calling an empty std::function throws, so without a callback nothing is queued.
    if (!completion) return;
    std::weak_ptr<int> alive = alive_;
    base::mainQueue().async([alive, completion = std::move(completion), found = std::move(found), error] {
        if (!alive.expired()) completion(found, error);
    });
}

}  // namespace device
