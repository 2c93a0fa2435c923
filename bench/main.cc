// tarnwick-bench: times full and unchanged incremental runs of
// tarnwick-migrate against a raw copy of the same generated store.
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "bench/bench_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto options = bench::parse_bench_arguments(args);
  if (!options) {
    std::cerr << "tarnwick-bench: " << options.error() << "\n" << bench::kBenchUsage;
    return 2;
  }
  if (auto ok = bench::check_results_folder(options->results_dir); !ok) {
    std::cerr << "tarnwick-bench: " << ok.error() << "\n";
    return 2;
  }
  if (options->check_only) return 0;
  if (auto ran = bench::run_bench(*options); !ran) {
    std::cerr << "tarnwick-bench: " << ran.error() << "\n";
    return 1;
  }
  return 0;
}
