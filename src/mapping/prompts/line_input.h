// Reading the operator's answer lines from standard input, one plainly and
// one with the terminal's echo switched off for answers that must not show.
#pragma once

#include <cstddef>
#include <expected>
#include <ostream>
#include <string>
#include <system_error>

#include "mapping/prompts/dialog.h"

namespace mapping::prompts {

// Appends the next line of standard input (line break included when there is
// one) to `line`; the byte count, 0 at the end of the input.
std::expected<std::size_t, std::error_code> read_line(std::string& line);

// The same with echo off while the line is read (when standard input is a
// terminal); the terminal's attributes are put back whether the read worked
// or not, then a line break is written to `out`.
std::expected<std::size_t, std::error_code> read_hidden_line(std::ostream& out, std::string& line);

// The dialog's input over standard input.
class StdinAnswerInput final : public AnswerInput {
 public:
  std::expected<std::size_t, std::error_code> read_line(std::string& line) override;
  std::expected<std::size_t, std::error_code> read_hidden_line(std::ostream& out, std::string& line) override;
};

}  // namespace mapping::prompts
