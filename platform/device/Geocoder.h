#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/Location.h"

namespace base {
class DelayedCall;
}

namespace device {

// The address dictionary of a placemark; the fields are named as its keys.
struct AddressDictionary {
    std::vector<std::string> FormattedAddressLines;
    std::string Country;
    std::string State;
    std::string City;
    std::string SubLocality;
};

struct Placemark {
    std::string name;
    std::string locality;            // the city
    std::string subLocality;         // the district
    std::string administrativeArea;  // the province (or the municipality)
    std::string country;
    Location location;
    AddressDictionary addressDictionary;
};

// A place of the geocoder's table: reverse geocoding finds every place whose circle holds the
// point, the smallest first.
struct GeocoderPlace {
    Placemark placemark;
    double radius = 0;  // metres around placemark.location
};

enum GeocodeErrorCode : int {
    GeocodeErrorBusy = 2,      // a request of this geocoder is still running
    GeocodeErrorNoResult = 8,  // nothing found
    GeocodeErrorCanceled = 10,
};

struct GeocodeError {
    int code = GeocodeErrorNoResult;
    std::string message;
};

// Addresses for coordinates and back, from a small table of places instead of a service:
// the built-in table (Shenzhen's jewellery quarter and its district, the technology district,
// Shenzhen, Guangzhou, Beijing, Shanghai), or the JSON file named by the setting
// "device.placesFile" (an array of {"name", "latitude", "longitude", "radius", "country",
// "state", "city", "subLocality", "formattedAddress"}), or what a test sets. Coordinates are
// WGS-84. Main thread only; one request at a time; answers come on the main queue a moment
// later, never to a geocoder that is gone.
class Geocoder {
  public:
    // placemarks is empty exactly when error is set.
    using CompletionHandler = std::function<void(const std::vector<Placemark>& placemarks,
                                                 const std::optional<GeocodeError>& error)>;

    Geocoder();
    ~Geocoder();

    void reverseGeocodeLocation(const Location& location, CompletionHandler completion);
    // Places whose name the text contains, or whose address contains the text.
    void geocodeAddressString(const std::string& address, CompletionHandler completion);
    // A running request ends with GeocodeErrorCanceled.
    void cancelGeocode();
    [[nodiscard]] bool isGeocoding() const;

    [[nodiscard]] static std::vector<GeocoderPlace> places();
    static void setPlaces(std::vector<GeocoderPlace> places);

    static constexpr double kLookupDelay = 0.2;  // seconds of the clock

    Geocoder(const Geocoder&) = delete;
    Geocoder& operator=(const Geocoder&) = delete;

  private:
    void answer(std::vector<Placemark> found, CompletionHandler completion);
    void post(CompletionHandler completion, std::vector<Placemark> found, std::optional<GeocodeError> error);

    std::shared_ptr<int> alive_;
    std::shared_ptr<base::DelayedCall> pending_;
    CompletionHandler pendingCompletion_;
};

}  // namespace device
