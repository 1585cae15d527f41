#pragma once
// The console report of a benchmark program, then, for each pair of
// benchmark families {ours, peer}, our time as a share of the peer's on every
// argument both ran: "ours/<label>" against "peer/<label>". With
// --benchmark_repetitions the ratios use the medians.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace quorvel::bench {

class PairRatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Pair {
    const char* ours;
    const char* peer;
  };
  explicit PairRatioReporter(std::initializer_list<Pair> pairs) : pairs_(pairs) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Time {
    double value;
    const char* unit;
  };
  std::vector<Pair> pairs_;
  std::map<std::string, Time> time_;
};

// Runs the benchmarks the command line chose, reported by `reporter`.
int runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter);

}  // namespace quorvel::bench
