#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The hot positions and the job classes, loaded once per process for the search field's
// suggestions. Once a load has succeeded it is never asked again: the suggestions stay those of
// the first success, across sign-out and login. A failed or refused load leaves the cache empty,
// so the next one to ask loads again.
class KQPositionClassificationsModel {
  public:
    struct HotPosition {
        std::string name;
    };
    struct JobClass {
        std::string name;
        std::vector<std::string> jobtype;  // the sub-classes' names
    };
    struct Data {
        std::vector<HotPosition> popularJob;
        std::vector<JobClass> jobtypeList;
    };

    // Created on the first call (thread-safely), never released. Main thread only after that.
    static KQPositionClassificationsModel& shareInstance();

    // One request for the hot positions and classes (no HUD), as every screen that shows them
    // sends it: done gets the lists of an accepted answer, or nullopt for a refusal, a malformed
    // answer or a transport failure. Runs on the main queue.
    static void requestClasses(std::function<void(std::optional<Data>)> done);

    // Asks the backend for the hot positions and classes (no HUD). On an accepted answer fills
    // data and allPosition, then calls success; a refusal, a malformed answer or a transport
    // failure change nothing and do not call it.
    void loadDataWithSuccess(std::function<void()> success);
    // Rebuilds allPosition from data: every class's name followed by its sub-classes' names, in
    // the answer's order; hot names are left out, repeated names kept.
    void allPositionWithData();

    [[nodiscard]] const std::optional<Data>& data() const { return data_; }
    // Absent until the first successful load.
    [[nodiscard]] const std::optional<std::vector<std::string>>& allPosition() const { return allPosition_; }

  private:
    KQPositionClassificationsModel() = default;

    std::optional<Data> data_;
    std::optional<std::vector<std::string>> allPosition_;
};
