#pragma once

// The benchmarks' goals are ratios of two measurements of one run. This console reporter
// keeps the median processor time per iteration of each benchmark (the machine may be busy
// with other work, so neither one run nor wall time is trusted), so that main can print
// the ratio after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kqx::bench {

// The line scripts/bench reads for its summary, one per goal, beside the program's own
// sentence: "ratio", the goal's name, the measured ratio, "<=" or ">=" and the bound,
// separated by tabs. Printed whatever the ratio, within the bound or not.
inline void PrintRatioLine(const char* name, double ratio, const char* comparison, double bound) {
    std::printf("ratio\t%s\t%.3f\t%s\t%.2f\n", name, ratio, comparison, bound);
    std::fflush(stdout);
}
// A goal that could not be measured on this machine, and why: "skipped", the name, the reason.
inline void PrintSkippedRatio(const char* name, const char* reason) {
    std::printf("skipped\t%s\t%s\n", name, reason);
    std::fflush(stdout);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                seconds_[run.run_name.function_name] = run.GetAdjustedCPUTime();
                realSeconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    double seconds(const std::string& name) const {
        auto it = seconds_.find(name);
        return it == seconds_.end() ? 0 : it->second;
    }

    // The median wall time, for work that crosses to other threads (whose processor time the
    // measuring thread does not see).
    double realSeconds(const std::string& name) const {
        auto it = realSeconds_.find(name);
        return it == realSeconds_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, double> realSeconds_;
};

}  // namespace kqx::bench
