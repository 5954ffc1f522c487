#pragma once

// The benchmarks that time their own work (wall time of a whole batch, other threads
// included) keep the best time of each measurement over the repetitions here.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace kqx::bench {

class BestTimes {
public:
    // Keeps seconds when it is the first or the best of name.
    void record(const std::string& name, double seconds) {
        auto [it, inserted] = best_.try_emplace(name, seconds);
        if (!inserted && seconds < it->second) it->second = seconds;
    }
    // The best time of name; 0 when it was never recorded.
    double operator[](const std::string& name) const {
        auto it = best_.find(name);
        return it == best_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> best_;
};

// The median of values (the upper one of an even count); 0 when there are none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same, keeping every time, for the benchmarks whose goal is a median of several runs.
class MedianTimes {
  public:
    void record(const std::string& name, double seconds) { all_[name].push_back(seconds); }
    // The median time of name (the upper one of an even count); 0 when it was never recorded.
    double operator[](const std::string& name) const {
        auto it = all_.find(name);
        return it == all_.end() ? 0 : median(it->second);
    }
    size_t count(const std::string& name) const {
        auto it = all_.find(name);
        return it == all_.end() ? 0 : it->second.size();
    }

  private:
    std::map<std::string, std::vector<double>> all_;
};

// Seconds since start.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the whole process so far, in seconds: work timed by its difference
// does not count the stretches the machine gave to other processes.
inline double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace kqx::bench
