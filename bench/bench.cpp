// Benchmarks of the curve, the reports and whole dialogues, run in memory. At the
// end it prints the figure that counts: what one answered additional entry costs
// beside a plain loop that writes the same bytes, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "capture.hpp"
#include "dialogue/dialogue.hpp"
#include "model/resistance.hpp"
#include "reports/change_table.hpp"
#include "reports/rate_report.hpp"
#include "source.hpp"

namespace {

// A writer that keeps nothing, as /dev/null would.
struct null_writer {
  std::size_t bytes = 0;
  writer out{[this](std::string_view block) { bytes += block.size(); }};
};

// Answers every entry of `input` in memory, as the program would from a pipe.
void answer_in_memory(const std::string& input) {
  source src(input);
  null_writer sink;
  run_dialogue(src.in, sink.out, texts_utf8::dialogue);
  sink.out.flush();
  benchmark::DoNotOptimize(sink.bytes);
}

// A base value of 250, then amounts that move the sum to random values from 1 to
// 500: every entry is answered with a sum line, a report and a relative change.
struct answered_entries {
  std::string input = "250\n";
  std::vector<int> levels;  // the level of each sum

  explicit answered_entries(int count) {
    std::mt19937 draw(20261222);
    std::uniform_int_distribution<int> target(1, 500);
    int value = 250;
    while (static_cast<int>(levels.size()) < count) {
      const int next = target(draw);
      if (next == value) continue;
      input += std::to_string(next - value) + "\n";
      levels.push_back(endure_fn(next));
      value = next;
    }
  }
};

const answered_entries& answered() {
  static const answered_entries entries(1000);
  return entries;
}

// `count` entries in the mix a script would send: mostly amounts, some returns to
// base entry with a new value, a few tables, values out of range and tokens that
// are not numbers. bench/script.py follows the same recipe with Python's random
// generator: the same proportions, not the same lines.
std::string script_dialogue(int count) {
  std::mt19937 draw(7);
  std::uniform_int_distribution<int> percent(0, 99), value(1, 500), amount(-60, 60);
  std::vector<std::string> lines{"100"};
  while (static_cast<int>(lines.size()) < count) {
    const int p = percent(draw);
    if (p < 85) {
      lines.push_back(std::to_string(amount(draw)));
    } else if (p < 93) {
      lines.insert(lines.end(), {"0", std::to_string(value(draw))});
    } else if (p < 94) {
      lines.insert(lines.end(), {"0", "0", std::to_string(value(draw))});
    } else if (p < 98) {
      lines.push_back(std::to_string(600 + value(draw)));
    } else {
      lines.push_back("x");
    }
  }
  lines.resize(static_cast<std::size_t>(count));
  std::string input;
  for (const std::string& line : lines) input += line + '\n';
  return input;
}

void endure_fn_1_to_500(benchmark::State& state) {
  for (auto _ : state) {
    for (int a = 1; a <= 500; ++a) benchmark::DoNotOptimize(endure_fn(a));
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(endure_fn_1_to_500);

// The two searches of a rate report, for red + 1 and red, over every level that
// the answered entries reach.
void report_searches(benchmark::State& state) {
  const std::vector<int>& levels = answered().levels;
  for (auto _ : state) {
    for (int red : levels) {
      benchmark::DoNotOptimize(reduce_fn(red + 1));
      benchmark::DoNotOptimize(reduce_fn(red));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(levels.size()));
}
BENCHMARK(report_searches);

// The lines that the answered entries' dialogue writes, each with its line end.
std::vector<std::string> answered_output_lines() {
  capture cap;
  source src(answered().input);
  run_dialogue(src.in, cap.out, texts_utf8::dialogue);
  std::vector<std::string> lines;
  const std::string& text = cap.text();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The yardstick: the same bytes as answered_additional_entries writes, written a
// line at a time by a plain loop, through the same writer, into the same sink.
void writing_their_bytes(benchmark::State& state) {
  const std::vector<std::string> lines = answered_output_lines();
  for (auto _ : state) {
    null_writer sink;
    for (const std::string& line : lines) sink.out.write(line);
    sink.out.flush();
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(answered().levels.size()));
}
// The two benchmarks of the headline run in many short repetitions, interleaved
// with each other, so that a slow moment of the machine falls on both alike.
constexpr int ratio_repetitions = 15;

// The fastest repetition: on a shared machine noise only ever adds time.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(writing_their_bytes)
    ->Repetitions(ratio_repetitions)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly();

void rate_report_level_57(benchmark::State& state) {
  null_writer sink;
  for (auto _ : state) {
    en_return(sink.out, texts_utf8::report, 57);
    sink.out.flush();
  }
}
BENCHMARK(rate_report_level_57);

void change_point_table(benchmark::State& state) {
  null_writer sink;
  for (auto _ : state) {
    endure_table(sink.out, texts_utf8::report);
    sink.out.flush();
  }
}
BENCHMARK(change_point_table);

// The same entries as report_searches, answered by the whole dialogue.
void answered_additional_entries(benchmark::State& state) {
  const answered_entries& entries = answered();
  for (auto _ : state) answer_in_memory(entries.input);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(entries.levels.size()));
}
BENCHMARK(answered_additional_entries)
    ->Repetitions(ratio_repetitions)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly();

void script_of_100000_entries(benchmark::State& state) {
  const std::string input = script_dialogue(100'000);
  for (auto _ : state) answer_in_memory(input);
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(script_of_100000_entries)->Unit(benchmark::kMillisecond);

// Keeps the fastest repetition of each benchmark, to compute the ratio at the end.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
        fastest_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
  }
  double fastest(const std::string& name) const {
    const auto found = fastest_.find(name);
    return found == fastest_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> fastest_;
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaving is the default here; flags on the command line still win.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double answers = reporter.fastest("answered_additional_entries");
  const double bytes = reporter.fastest("writing_their_bytes");
  const double entries = static_cast<double>(answered().levels.size());
  if (answers > 0 && bytes > 0) {
    std::printf(
        "an answered entry: %.0f ns; its bytes written by a plain loop: %.0f ns; %.2f times (fastest of %d each)\n",
        answers / entries, bytes / entries, answers / bytes, ratio_repetitions);
  }
  return 0;
}
