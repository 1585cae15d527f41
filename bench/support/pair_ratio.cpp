/*
 * Keeps one time per benchmark name while the console report is printed as usual, then prints the
 * ratios of the paired families. ReportRuns fills the map as results arrive and Finalize reads it
 * once the runs are over. runBenchmarks hands the reporter to the library, which calls both.
 */
#include "bench/support/pair_ratio.h"

#include <cstdio>
#include <string_view>

namespace quorvel::bench {

namespace {

// A benchmark timed by hand (another process's time, say) pairs with its
// peer on the same arguments: its name loses the "/manual_time" mark.
std::string pairedName(std::string name) {
  constexpr std::string_view kManual = "/manual_time";
  // "BM_X/8/manual_time" becomes "BM_X/8".
  if (const size_t at = name.find(kManual); at != std::string::npos) name.erase(at, kManual.size());
  return name;
}

}  // namespace

void PairRatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  // Single runs, or the median of repetitions.
  for (const Run& r : runs) {
    if (r.error_occurred || r.iterations == 0) continue;
    // The ratio divides these numbers unconverted, so both sides of a pair must be registered with
    // the same time unit.
    const Time t{r.GetAdjustedRealTime(), benchmark::GetTimeUnitString(r.time_unit)};
    if (r.run_type == Run::RT_Iteration) time_[pairedName(r.benchmark_name())] = t;
    else if (r.aggregate_name == "median") time_[pairedName(r.run_name.str())] = t;
  }
}

void PairRatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  for (const Pair& pair : pairs_) {
    // "BM_PostAndDispatchMillion/iterations:3" leaves the label "iterations:3", which the peer's
    // name must end in too. A name without a "/" part is not paired.
    const std::string prefix = std::string(pair.ours) + "/";
    for (const auto& [name, ours] : time_) {
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string label = name.substr(prefix.size());
      const auto peer = time_.find(std::string(pair.peer) + "/" + label);
      // A peer that was filtered out or failed has no entry.
      if (peer == time_.end() || peer->second.value <= 0) continue;
      std::printf("%-10s %-11s ours %.3f %s, %s %.3f %s, time ratio %.2f\n", pair.ours, label.c_str(), ours.value,
                  ours.unit, pair.peer, peer->second.value, peer->second.unit, ours.value / peer->second.value);
    }
  }
}

int runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken its own flags out of argv; anything left over stops the program before a
  // benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace quorvel::bench
