// The progress mark of the global data that only a final run copies (queue
// and tasks), kept under the meta key "final_generation":
//
//   "open {generation} {run id}"   a pass of the final copy is in progress
//   "done {generation}"            the pass with that generation finished
//
// Numbers are signed decimal: written with a "-" when negative and nothing
// else; read with an optional single "+" or "-".
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "migrate/orchestrator/run_error.h"

namespace migrate::orchestrator {
class Context;
}

namespace migrate::orchestrator::global {

struct FinalGeneration {
  struct Open {
    int64_t generation = 0;
    int64_t run_id = 0;
    friend bool operator==(const Open&, const Open&) = default;
  };
  struct Done {
    int64_t generation = 0;
    friend bool operator==(const Done&, const Done&) = default;
  };

  std::variant<Open, Done> value;

  // None for a text that is neither form.
  static std::optional<FinalGeneration> parse(std::string_view text);
  std::string format() const;

  friend bool operator==(const FinalGeneration&, const FinalGeneration&) = default;
};

// The generation a final run copies under: the open generation of a run it
// resumes (this run or one of `current_runs`), else this run's id.
int64_t choose_generation(const std::optional<std::string>& stored, int64_t run_id,
                          const std::vector<int64_t>& current_runs);

// The global data copy of a final run under its generation marker: chooses
// the generation from the stored marker (choose_generation over this run and
// the runs it resumes), writes "open {G} {run id}", runs the copy, and once
// it completed writes "done {G}". A failed copy leaves the marker open, so
// the run that resumes it copies under the same generation.
std::expected<void, RunError> copy_final_global_data(Context& ctx, std::stop_token st);

}  // namespace migrate::orchestrator::global
