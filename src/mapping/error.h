// The error of loading the settings mapping (built-in schemas, rule text,
// question catalogue), of applying it, and of reading or validating the
// answers file. Kinds, fields and one-line texts:
//
//   Io         path, source (OS error)      "{path}: {source}"
//   Json       file, source (JSON error)    "{file}: invalid JSON: {source}"
//   Toml       file, source (TOML error)    "{file}: invalid TOML: {source}"
//   Schema     file, detail                 "{file}: invalid schema: {detail}"
//   Rule       file, key, detail            "{file}: rule {key}: {detail}"
//   Catalogue  detail                       "prompts.toml: {detail}"
//   Answers    detail                       "answers: {detail}"
//
// Paths are shown by their bytes, invalid UTF-8 sequences replaced by
// U+FFFD; a JSON or TOML error shows "{message} at line {l} column {c}".
// Only Io, Json and Toml have an underlying cause.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "platform/json/json_fwd.h"
#include "platform/toml/parse_error.h"

namespace mapping {

class Error {
 public:
  enum class Kind : uint8_t { Io = 0, Json = 1, Toml = 2, Schema = 3, Rule = 4, Catalogue = 5, Answers = 6 };

  struct Io {
    std::filesystem::path path;
    std::error_code source;
  };
  struct Json {
    std::filesystem::path file;
    platform::json::ParseError source;
  };
  struct Toml {
    std::filesystem::path file;
    platform::toml::ParseError source;
  };
  struct Schema {
    std::filesystem::path file;
    std::string detail;
  };
  struct Rule {
    std::filesystem::path file;
    std::string key;
    std::string detail;
  };
  struct Catalogue {
    std::string detail;
  };
  struct Answers {
    std::string detail;
  };

  // Alternatives in the order of Kind.
  using Value = std::variant<Io, Json, Toml, Schema, Rule, Catalogue, Answers>;

  Error(Value value) : value_(std::move(value)) {}  // NOLINT: every kind converts

  static Error io(std::filesystem::path path, std::error_code source) { return Error(Io{std::move(path), source}); }
  static Error json(std::filesystem::path file, platform::json::ParseError source) {
    return Error(Json{std::move(file), std::move(source)});
  }
  static Error toml(std::filesystem::path file, platform::toml::ParseError source) {
    return Error(Toml{std::move(file), std::move(source)});
  }
  static Error schema(std::filesystem::path file, std::string detail) { return Error(Schema{std::move(file), std::move(detail)}); }
  static Error rule(std::filesystem::path file, std::string key, std::string detail) {
    return Error(Rule{std::move(file), std::move(key), std::move(detail)});
  }
  static Error catalogue(std::string detail) { return Error(Catalogue{std::move(detail)}); }
  static Error answers(std::string detail) { return Error(Answers{std::move(detail)}); }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value& value() const { return value_; }

  // The one-line text.
  std::string to_string() const;
  // The text of the underlying cause: the OS, JSON or TOML error's text;
  // none for the other kinds.
  std::optional<std::string> source_text() const;
  // The structural form: the kind's name and its fields with quoted values,
  // e.g. Rule { file: "f", key: "k", detail: "d" } or Catalogue("d").
  std::string debug_string() const;

 private:
  Value value_;
};

// A path as display text: its bytes, each invalid UTF-8 sequence replaced by
// U+FFFD.
std::string display_path(const std::filesystem::path& path);

}  // namespace mapping
