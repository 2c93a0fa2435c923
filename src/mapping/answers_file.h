// The answers file ("answers.toml" in the state directory): the operator's
// answers to the catalogue's questions, read back whole or not at all, and
// written whole with every applicable question explained in comments.
//
//   version = 1
//   [global.<prompt>]                       one table per global question
//   [instance.<prompt>."<kind>/<id>"]        one table per object asked about
//
// Object keys are the text form of an `ObjectRef` (see object_id.h); a key
// without the "x:" prefix names the same object as one with it.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/catalogue.h"
#include "mapping/error.h"
#include "mapping/records.h"

namespace mapping {

// One question raised by a conversion, as the writer shows it: the prompt,
// the object (none for a question asked once), the source values shown
// beside it (property, value as compact JSON) and the recommended answer.
struct PromptUse {
  PromptId prompt{};
  std::optional<ObjectRef> object;
  PromptContext context;
  FieldAnswers defaults;
};

// Reads and checks the whole file. Errors: Io (reading), Toml (syntax, the
// file named "answers.toml"), Answers (layout: "unsupported version {}",
// "unexpected key {}", "unknown prompt {}", "{} must be a table",
// "instance.{} must be a table", "invalid object key {}", "{}.{}: {}").
std::expected<Answers, Error> load_answers(const std::filesystem::path& path);

// The object key of the file: "x:Directory/b", "x:Role/#admin", ... or none
// when `key` is no valid key. The name receives "x:" when it lacks it.
std::optional<ObjectRef> parse_object_key(std::string_view key);

// The full text the writer puts into the file.
std::string answers_text(const Answers& answers, const Catalogue& catalogue, const std::vector<PromptUse>& uses);

// Replaces `path` with answers_text() through "<path>.tmp" and a rename; the
// file gets mode 0600 whatever the umask. Errors are Io errors naming the
// temporary file, the file or its directory, as the failing step.
std::expected<void, Error> write_answers(const Answers& answers, const std::filesystem::path& path,
                                         const Catalogue& catalogue, const std::vector<PromptUse>& uses);

// Writes `text` after `lead_in` as comment lines of at most 77 bytes where
// the words allow (continuation lines start with "#" and three spaces).
void append_comment_block(std::string& out, std::string_view lead_in, std::string_view text);

// A JSON value in TOML inline notation (null gives an empty text).
std::string toml_inline(const platform::json::Json& value);

}  // namespace mapping
