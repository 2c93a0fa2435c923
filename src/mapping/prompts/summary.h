// What keeps run from starting after a plan of the settings conversion, and
// the summary block that prepare shows, prints and puts into its report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mapping/loaded_engine.h"
#include "mapping/records.h"

namespace mapping::prompts {

// A settings record of the source that could not be read: its kind name and
// id when it has one.
struct UnreadableKey {
  std::string kind;
  std::optional<uint64_t> id;
  bool operator==(const UnreadableKey&) const = default;
};

struct PrepareOutcome {
  Outcome plan;
  std::vector<std::string> unresolved;
  std::vector<UnreadableKey> unreadable;
  uint64_t answered_now = 0;
};

// Everything that keeps run from starting, in order: an aborted conversion,
// per question the missing answer, unknown answer fields and fields without
// a fitting value, then the error issues (an unclearable reference of a task
// left out: tasks are not copied with the settings).
std::vector<std::string> unresolved_items(const LoadedEngine& engine, const Answers& answers, const Outcome& plan);

// The summary block (every line ends with a line break; the first is empty).
std::string render_summary(const PrepareOutcome& outcome);

// The text of a question's object in the item texts: " for {object}" or empty.
std::string question_key_part(const PromptRequest& question);

}  // namespace mapping::prompts
