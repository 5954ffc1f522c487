/*
 * Drives location managers against simulated location services and compares what their delegates
 * are told with expected text logs. A manager test sets the status, answer or fix, attaches a
 * delegate and starts a manager; calls arrive later, when settle() runs the pending work, so logs
 * are read after it. The simulated services and the clock are shared by the tests, so the loops
 * over manager cases call resetForTests() before each row. A manager does not keep its delegate
 * alive, so a test must hold the delegate for as long as it expects calls. The great-circle test
 * uses plain coordinates and no manager.
 */
#include "platform/device/LocationManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/device/LocationServices.h"
#include "tests/platform/device/DeviceTesting.h"
#include "tests/support/SettingsOverride.h"

using namespace device;
using kqx::testing::settle;

namespace {

using kqx::testing::SettingsOverride;

// Turns a fix into the text the logs compare. Four decimals hide floating-point noise yet still
// separate points about 11 m apart in latitude: 22.547 and 114.122 become "update
// 22.5470,114.1220".
std::string describe(const Location& location) {
    char text[64];
    std::snprintf(text, sizeof text, "update %.4f,%.4f", location.coordinate.latitude,
                  location.coordinate.longitude);
    return text;
}

// Behaves as the registration screen does with its manager: asks for consent when the
// question is open, starts on consent, keeps the first fix and stops, and lets go after a
// denial. Every call is written down with the thread it came on.
class RegistrationLikeDelegate : public LocationManagerDelegate,
                                 public std::enable_shared_from_this<RegistrationLikeDelegate> {
  public:
    // Leaves manager null when services are off or the status is already a refusal, so callers may
    // use manager only after a begin() that got past both checks.
    void begin() {
        if (!LocationManager::locationServicesEnabled()) return;
        const AuthorizationStatus status = LocationManager::authorizationStatus();
        if (status == AuthorizationStatus::Restricted || status == AuthorizationStatus::Denied) return;
        manager = LocationManager::create();
        // weak_from_this() yields an empty pointer unless a shared_ptr already owns this object,
        // so tests build the delegate with make_shared. The weak link also avoids a cycle, since
        // this object owns the manager.
        manager->setDelegate(weak_from_this());
        manager->setDesiredAccuracy(kLocationAccuracyBest);
        // With the question open, only the request is made here. Starting is left to
        // didChangeAuthorizationStatus, which is why "status ..." comes before "update ..." in
        // those logs and is absent when permission existed beforehand.
        if (status == AuthorizationStatus::NotDetermined)
            manager->requestWhenInUseAuthorization();
        else
            manager->startUpdatingLocation();
    }

    void didUpdateLocations(LocationManager& m, const std::vector<Location>& locations) override {
        // back() needs a non-empty list; an empty one would be undefined behaviour here.
        note(describe(locations.back()));
        location = locations.back();
        if (stopOnFirstFix) m.stopUpdatingLocation();
    }
    void didFailWithError(LocationManager& m, const LocationError& error) override {
        note("fail " + std::to_string(error.code));
        // Only the denied code detaches the delegate. Any other code, such as the 0 of a bad
        // configured fix, is logged and leaves the manager running and attached.
        if (error.code == LocationErrorDenied) {
            m.stopUpdatingLocation();
            m.setDelegate({});
        }
    }
    void didChangeAuthorizationStatus(LocationManager& m, AuthorizationStatus status) override {
        note("status " + authorizationStatusName(status));
        // A refusal is logged and nothing is started, so a denied request gives "status denied"
        // with no failure after it.
        if (status == AuthorizationStatus::AuthorizedAlways ||
            status == AuthorizationStatus::AuthorizedWhenInUse)
            m.startUpdatingLocation();
    }

    void note(const std::string& call) {
        calls.push_back(call);
        // The flag is never set back, so a single call on another thread shows up however many
        // correct ones follow.
        if (!base::RunLoop::isMainThread()) offMain = true;
    }

    std::shared_ptr<LocationManager> manager;
    std::optional<Location> location;
    std::vector<std::string> calls;
    // Cleared by tests that need the manager to stay active after its first fix, to see later
    // moves or a withdrawn permission.
    bool stopOnFirstFix = true;
    bool offMain = false;
};

// Lets the clock run past every fix delay.
TEST(LocationManagerTest, AuthorisationFlowsCallTheDelegateInOrderOnMain) {
    // Here answer is what the simulated user replies to the request, not the status at the start.
    // NotDetermined stands for a question left open, so neither a status nor a fix is logged.
    const struct {
        const char* name;
        bool servicesOn;
        AuthorizationStatus answer;
        std::vector<std::string> calls;
        bool located;
    } cases[] = {
        {"allowed when in use",
         true,
         AuthorizationStatus::AuthorizedWhenInUse,
         {"status authorizedWhenInUse", "update 22.5470,114.1220"},
         true},
        {"allowed always",
         true,
         AuthorizationStatus::AuthorizedAlways,
         {"status authorizedAlways", "update 22.5470,114.1220"},
         true},
        {"denied", true, AuthorizationStatus::Denied, {"status denied"}, false},
        {"restricted", true, AuthorizationStatus::Restricted, {"status restricted"}, false},
        {"never answered", true, AuthorizationStatus::NotDetermined, {}, false},
        {"services off", false, AuthorizationStatus::AuthorizedWhenInUse, {}, false},
    };
    for (const auto& c : cases) {
        // Each row has to begin with the question open again. Otherwise the answer of the row
        // before would send begin() down another branch.
        base::resetForTests();
        LocationServices::setEnabled(c.servicesOn);
        LocationServices::setAnswer(c.answer);
        auto delegate = std::make_shared<RegistrationLikeDelegate>();
        delegate->begin();
        EXPECT_TRUE(delegate->calls.empty()) << c.name << ": never called from inside the request";
        settle();
        EXPECT_EQ(delegate->calls, c.calls) << c.name;
        EXPECT_EQ(delegate->location.has_value(), c.located) << c.name;
        EXPECT_FALSE(delegate->offMain) << c.name;
        // The check on located also protects the pointer: in the "services off" row begin() never
        // creates a manager.
        if (c.located)
            EXPECT_FALSE(delegate->manager->isUpdatingLocation()) << c.name << ": stopped at the first fix";
    }
}

// Starts the manager directly, because begin() returns early in these three states and would never
// reach the failure.
TEST(LocationManagerTest, StartingWhileRefusedOrOffFailsWithDenied) {
    const struct {
        const char* name;
        bool servicesOn;
        AuthorizationStatus status;
    } cases[] = {
        {"denied", true, AuthorizationStatus::Denied},
        {"restricted", true, AuthorizationStatus::Restricted},
        {"services off", false, AuthorizationStatus::AuthorizedWhenInUse},
    };
    for (const auto& c : cases) {
        base::resetForTests();
        LocationServices::setEnabled(c.servicesOn);
        LocationServices::setStatus(c.status);
        // Runs whatever setStatus() queued before a manager exists, so the log holds only what
        // starting it causes.
        base::RunLoop::main().runUntilIdle();
        auto delegate = std::make_shared<RegistrationLikeDelegate>();
        auto manager = LocationManager::create();
        manager->setDelegate(delegate);
        manager->startUpdatingLocation();
        EXPECT_TRUE(delegate->calls.empty()) << c.name;
        settle();
        EXPECT_EQ(delegate->calls, std::vector<std::string>{"fail 1"}) << c.name;
        EXPECT_FALSE(manager->isUpdatingLocation()) << c.name;
        // The pointer is null because didFailWithError clears it on the denied code. This also
        // confirms that the "fail 1" in the log carried that code.
        EXPECT_EQ(manager->delegate(), nullptr) << c.name << ": the delegate let go";
    }
}

TEST(LocationManagerTest, TheFixComesFromTheSettings) {
    // Latitude is given as a number and longitude as a string on purpose: both forms must be read
    // as the same kind of value. The override lasts until the end of the test.
    SettingsOverride override(R"({"device.latitude": 39.9087, "device.longitude": "116.3975",
                                  "device.altitude": 44, "device.horizontalAccuracy": 65})");
    LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    base::RunLoop::main().runUntilIdle();
    auto delegate = std::make_shared<RegistrationLikeDelegate>();
    delegate->begin();
    base::Clock::advance(LocationManager::kFixDelay / 2);
    EXPECT_TRUE(delegate->calls.empty()) << "a fix takes a moment";
    // begin() ran at some time t and the clock now stands at t + kFixDelay / 2, so adding the
    // other half gives t + kFixDelay. The fix must carry that moment, not the later one at which
    // settle() ends.
    const double due = base::Clock::now() + LocationManager::kFixDelay / 2;
    settle();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"update 39.9087,116.3975"});
    ASSERT_TRUE(delegate->location.has_value());
    EXPECT_DOUBLE_EQ(delegate->location->altitude, 44);
    EXPECT_DOUBLE_EQ(delegate->location->horizontalAccuracy, 65);
    EXPECT_NEAR(delegate->location->timestamp.secondsSince1970, due, 1e-6);
    // The delegate stopped the manager at the first fix, yet the manager still offers that fix
    // afterwards.
    EXPECT_EQ(delegate->manager->location()->coordinate.latitude, 39.9087);
}

TEST(LocationManagerTest, ABadConfiguredFixIsAnErrorNotACrash) {
    // One value is not a number, 95 is beyond the 90 degree limit of latitude, and -180.5 is
    // beyond the -180 degree limit of longitude. Each must give one failure with code 0 and no
    // location, rather than a made-up position.
    for (const char* json : {R"({"device.latitude": "north"})", R"({"device.latitude": 95})",
                             R"({"device.longitude": -180.5})"}) {
        base::resetForTests();
        SettingsOverride override(json);
        LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
        base::RunLoop::main().runUntilIdle();
        auto delegate = std::make_shared<RegistrationLikeDelegate>();
        delegate->begin();
        settle();
        EXPECT_EQ(delegate->calls, std::vector<std::string>{"fail 0"}) << json;
        EXPECT_FALSE(delegate->location.has_value()) << json;
    }
}

TEST(LocationManagerTest, AFixSetByATestAndItsMovesThroughTheDistanceFilter) {
    LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    LocationServices::setFix(22.5000, 114.0000);
    base::RunLoop::main().runUntilIdle();
    auto delegate = std::make_shared<RegistrationLikeDelegate>();
    delegate->stopOnFirstFix = false;
    auto manager = LocationManager::create();
    manager->setDelegate(delegate);
    // In metres. One degree of latitude is about 111,195 m, so the step of 0.0009 degrees below is
    // about 100 m and is held back, while 0.0030 degrees is about 334 m and passes.
    manager->setDistanceFilter(200);
    manager->startUpdatingLocation();
    settle();

    LocationServices::setFix(22.5009, 114.0000);  // about 100 m north: filtered out
    settle();
    LocationServices::setFix(22.5030, 114.0000);  // about 330 m from the last fix reported
    settle();
    // The fix is lost and the same one set again with no settling in between. Its distance from
    // the last reported fix is zero, so the log must not gain a third update.
    LocationServices::setNoFix();
    LocationServices::setFix(22.5030, 114.0000);
    settle();
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"update 22.5000,114.0000", "update 22.5030,114.0000"}));

    // Without a filter a step of 0.0001 degrees, about 11 m, is reported. It is also the smallest
    // step that describe() can show.
    manager->setDistanceFilter(kDistanceFilterNone);
    LocationServices::setFix(22.5031, 114.0000);
    settle();
    EXPECT_EQ(delegate->calls.back(), "update 22.5031,114.0000");
}

TEST(LocationManagerTest, StopAndDestructionStopDeliveries) {
    LocationServices::setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    base::RunLoop::main().runUntilIdle();
    auto delegate = std::make_shared<RegistrationLikeDelegate>();
    auto manager = LocationManager::create();
    manager->setDelegate(delegate);
    manager->startUpdatingLocation();
    // Stopped before any pending work has run, so a delivery already scheduled by the start must
    // be dropped, and the fix set next must not revive it.
    manager->stopUpdatingLocation();
    LocationServices::setFix(1, 2);
    settle();
    EXPECT_TRUE(delegate->calls.empty());

    manager->startUpdatingLocation();
    // The manager goes away while a fix is still due, so the work left in the run loop must not
    // reach the destroyed object.
    manager.reset();
    settle();
    EXPECT_TRUE(delegate->calls.empty()) << "a destroyed manager reports nothing";

    manager = LocationManager::create();
    manager->setDelegate(delegate);
    manager->startUpdatingLocation();
    // Drops the last owner of the delegate. The manager keeps working without it, as the location
    // stored below shows.
    delegate.reset();
    settle();  // a delegate that is gone is simply not told
    EXPECT_TRUE(manager->location().has_value());
}

TEST(LocationManagerTest, TheUserChangingTheirMindReachesUpdatingManagers) {
    LocationServices::setAnswer(AuthorizationStatus::AuthorizedWhenInUse);
    auto delegate = std::make_shared<RegistrationLikeDelegate>();
    // The manager has to be updating still when permission is withdrawn; had it stopped at the
    // first fix, the "fail 1" at the end of the log would not be expected.
    delegate->stopOnFirstFix = false;
    delegate->begin();
    settle();
    // Acts as the user withdrawing permission outside the app. The status change is told first and
    // the failure second, and on that failure the delegate lets go.
    LocationServices::setStatus(AuthorizationStatus::Denied);
    settle();
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"status authorizedWhenInUse", "update 22.5470,114.1220",
                                        "status denied", "fail 1"}));
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Denied);

    // Once answered, the question is never put again.
    LocationServices::setAnswer(AuthorizationStatus::AuthorizedAlways);
    LocationManager::create()->requestAlwaysAuthorization();
    settle();
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Denied);
}

TEST(LocationManagerTest, SettingsDecideServicesAndTheAnswer) {
    {
        // The inner scopes end each override before the next begins, so the last checks see the
        // defaults: services on, and an answer of when in use.
        SettingsOverride override(R"({"device.locationServicesEnabled": false,
                                      "device.locationAuthorization": "denied"})");
        EXPECT_FALSE(LocationManager::locationServicesEnabled());
        EXPECT_EQ(LocationServices::answer(), AuthorizationStatus::Denied);
    }
    {
        SettingsOverride override(R"({"device.locationAuthorization": "whatever"})");
        EXPECT_EQ(LocationServices::answer(), AuthorizationStatus::Denied)
            << "a wrong setting hands out nothing";
    }
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(LocationServices::answer(), AuthorizationStatus::AuthorizedWhenInUse);
    // The status can also be written as its number, here 3 for always.
    EXPECT_EQ(authorizationStatusFromName("3"), AuthorizationStatus::AuthorizedAlways);
}

TEST(LocationTest, DistanceAlongTheGreatCircle) {
    const struct {
        Coordinate2D from, to;
        double metres;
    } cases[] = {
        {{22.5470, 114.1220}, {22.5470, 114.1220}, 0},
        {{0, 0}, {1, 0}, 111'195},
        {{0, 179.5}, {0, -179.5}, 111'195},
        {{22.5470, 114.1220}, {39.9087, 116.3975}, 1'943'000},
    };
    for (const auto& c : cases) {
        Location a, b;
        a.coordinate = c.from;
        b.coordinate = c.to;
        // The tolerance is 0.2 percent plus one metre: 1 m for equal points, about 223 m for one
        // degree, about 3.9 km for the longest row. The added metre keeps the zero row from
        // demanding an exact result.
        EXPECT_NEAR(a.distanceFromLocation(b), c.metres, c.metres * 0.002 + 1);
    }
    EXPECT_FALSE((Coordinate2D{91, 0}.isValid()));
    EXPECT_FALSE((Coordinate2D{0, std::nan("")}.isValid()));
}

}  // namespace

// A client that follows the user, as the location picker and the shared location do.
struct FollowingDelegate : LocationManagerDelegate {
    // Hands the status straight back to the manager, which decides whether to start or stop; the
    // delegate keeps no state of its own.
    void didChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status) override {
        manager.followAuthorizationChange(status);
    }
};

TEST(LocationManagerTest, TheWhenInUseFlowAsksUpdatesWhenAllowedAndStopsOnlyWhatItStarted) {
    // Here status is what holds before tracking starts and answer is the reply if the question is
    // put. Rows whose status is already settled repeat it as the answer.
    const struct {
        const char* what;
        AuthorizationStatus status;
        AuthorizationStatus answer;
        bool updating;
    } cases[] = {
        {"asked and allowed", AuthorizationStatus::NotDetermined, AuthorizationStatus::AuthorizedWhenInUse,
         true},
        {"asked, never answered", AuthorizationStatus::NotDetermined, AuthorizationStatus::NotDetermined,
         false},
        {"asked and refused", AuthorizationStatus::NotDetermined, AuthorizationStatus::Denied, false},
        {"always", AuthorizationStatus::AuthorizedAlways, AuthorizationStatus::AuthorizedAlways, true},
        {"when in use", AuthorizationStatus::AuthorizedWhenInUse, AuthorizationStatus::AuthorizedWhenInUse,
         true},
        {"refused", AuthorizationStatus::Denied, AuthorizationStatus::Denied, false},
        {"restricted", AuthorizationStatus::Restricted, AuthorizationStatus::Restricted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::resetForTests();
        LocationServices::setStatus(c.status);
        LocationServices::setAnswer(c.answer);
        settle();
        auto delegate = std::make_shared<FollowingDelegate>();
        auto manager = LocationManager::create();
        manager->setDelegate(delegate);
        manager->startTrackingWhenInUse();
        settle();
        EXPECT_EQ(manager->isUpdatingLocation(), c.updating);
        // A manager that was not allowed to update must not offer a location either, so both
        // checks share one expected value.
        EXPECT_EQ(manager->location().has_value(), c.updating);
        // Also called in the rows where nothing was started, where it must do no harm.
        manager->stopTrackingWhenInUse();
        EXPECT_FALSE(manager->isUpdatingLocation());
    }
}
