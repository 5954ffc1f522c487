#pragma once

// The benchmarks that time their own work (wall time of a whole batch, other threads
// included) keep the best time of each measurement over the repetitions here.
#include <chrono>
#include <map>
#include <string>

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

// Seconds since start.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace kqx::bench
