// The interactive side of prepare: asks the open questions of the settings
// conversion one by one, records each answer in memory, converts again after
// every answer, shows the summary and asks whether the files may be written.
// The dialog never writes a file itself.
#pragma once

#include <cstddef>
#include <expected>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "mapping/prompts/summary.h"

namespace mapping::prompts {

struct PrepareInput {
  std::vector<SourceObject> objects;
  std::vector<UnreadableKey> unreadable;
  const LoadedEngine* engine = nullptr;
  ConvertOptions options;
};

// Where the dialog reads the operator's lines: each read appends one line,
// its line break included when the input had one, and returns the number of
// bytes read (0 at the end of the input).
class AnswerInput {
 public:
  virtual ~AnswerInput() = default;
  virtual std::expected<std::size_t, std::error_code> read_line(std::string& line) = 0;
  // The same with the typed text kept off the screen; writes a line break
  // to `out` afterwards.
  virtual std::expected<std::size_t, std::error_code> read_hidden_line(std::ostream& out, std::string& line) = 0;
};

struct DialogError {
  enum class Kind : uint8_t { io, end_of_input, pending };
  Kind kind = Kind::io;
  std::error_code code;  // io
  std::string message;
};

struct DialogResult {
  PrepareOutcome outcome;
  bool declined = false;
};

// The plan of the current answers: the conversion of a copy of every source
// object with the answers and the version 1 target's setup.
Outcome plan_with_answers(const PrepareInput& input, const Answers& answers);

// The outcome prepare --non-interactive builds: the plan, its unresolved
// items and the unreadable keys, nothing answered now.
PrepareOutcome validate_answers(const PrepareInput& input, const Answers& answers);

// Runs the dialog; `answers` receives each answer as it is given.
std::expected<DialogResult, DialogError> run_prepare_dialog(const PrepareInput& input, Answers& answers,
                                                            AnswerInput& lines, std::ostream& out);

// An option's value chosen by its position (from 1) or its exact value;
// else "choose 1-{n} or one of the listed values".
std::expected<std::string, std::string> parse_choice(const std::vector<ChoiceOption>& options, std::string_view text);

enum class YesNo : uint8_t { yes, no, unrecognised };
YesNo parse_yes_no(std::string_view text);

// A current value as shown in brackets: a string bare, an array as its
// elements' texts joined with ", ", anything else as compact JSON.
std::string display_value(const platform::json::Json& value);

// The question for one field: its label, its kind's hint (the numbered
// options of a choice), the current value in brackets (" [keep current]" for a
// secret) and ": ".
std::string field_prompt_text(const Field& field, const std::optional<platform::json::Json>& current);

// The entered (trimmed, non-empty) text read by the field's kind, or the
// text that rejects it.
std::expected<platform::json::Json, std::string> parse_field_text(const Field& field, std::string_view text);

}  // namespace mapping::prompts
