// Turning a secret setting into the secret's text: the text the setting
// holds, the value of an environment variable, or the contents of a file.
// Each secret setting type (a value, an environment variable name or a file
// path, and for the optional forms none) resolves through resolve() with the
// source of its active variant and that variant's text.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace v1::registry::utils::secret {

enum class SecretSource : unsigned char {
  Held,                 // the Value or Text variant: the text itself
  EnvironmentVariable,  // the text names a variable
  File,                 // the text is a file path
};

// A resolved secret: a view of the text held in the setting (no copy; lives
// as long as the setting) or a text of its own.
class ResolvedSecret {
 public:
  explicit ResolvedSecret(std::string_view held) : text_(held) {}
  explicit ResolvedSecret(std::string owned) : text_(std::move(owned)) {}

  std::string_view view() const {
    if (const auto* v = std::get_if<std::string_view>(&text_)) return *v;
    return std::get<std::string>(text_);
  }
  bool is_owned() const { return std::holds_alternative<std::string>(text_); }
  // The text as a string of the caller's (a copy of a held text).
  std::string take() && {
    if (auto* s = std::get_if<std::string>(&text_)) return std::move(*s);
    return std::string(std::get<std::string_view>(text_));
  }

 private:
  std::variant<std::string_view, std::string> text_;
};

// Held: `text` itself, exactly as held (possibly empty); nothing is read.
// EnvironmentVariable: read_env_var(text). File: read_file(text), which
// blocks while the file is read. Failures are those functions' messages;
// nothing is cached, so every call reads anew.
// REQUIRES: for Held, `text` outlives the result.
std::expected<ResolvedSecret, std::string> resolve(SecretSource source, std::string_view text);

}  // namespace v1::registry::utils::secret
