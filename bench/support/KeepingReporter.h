// A console reporter that keeps each run's CPU time, in the benchmark's own unit, for the comparisons a
// benchmark program prints after its runs: of the median and the mean when the runs were repeated, else of
// the single run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class KeepingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // Repetitions are kept only through their aggregates; a single run stands for itself.
            if (run.run_type == Run::RT_Aggregate)
                m_times[run.aggregate_name][run.run_name.str()] = run.GetAdjustedCPUTime();
            else if (run.repetitions <= 1)
                m_times[""][run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }

    // The views a comparison is printed for: "median" and "mean" of repeated runs, else "" (the single run).
    std::vector<std::string> Views() const
    {
        if (m_times.count("median") != 0 || m_times.count("mean") != 0)
            return {"median", "mean"};
        return {""};
    }

    // The kept time of a run (its name without an aggregate suffix) in a view, or a negative number.
    double Time(const std::string& view, const std::string& run) const
    {
        const auto times = m_times.find(view);
        if (times == m_times.end())
            return -1.0;
        const auto time = times->second.find(run);
        return time == times->second.end() ? -1.0 : time->second;
    }

    // Prints "<what>: <ours / reference>x <reference named>" once for each view both runs have, with the view
    // in brackets for aggregates. Returns the number of lines printed.
    int PrintRatio(const std::string& what, const std::string& ours, const std::string& reference,
                   const std::string& named) const
    {
        int printed = 0;
        for (const std::string& view : Views()) {
            const double a = Time(view, ours), b = Time(view, reference);
            if (a < 0.0 || b <= 0.0)
                continue;
            std::printf("%s: %.2fx %s%s\n", what.c_str(), a / b, named.c_str(),
                        view.empty() ? "" : (" (" + view + ")").c_str());
            ++printed;
        }
        return printed;
    }

private:
    // By view, then by run name.
    std::map<std::string, std::map<std::string, double>> m_times;
};
