#include "mapping/error.h"

#include <iterator>

#include <fmt/format.h>

#include "platform/json/json.h"
#include "platform/text/utf8.h"

namespace mapping {
namespace {

// A text in double quotes with \" \\ \n \r \t and \u{..} for other control
// characters.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string quoted_path(const std::filesystem::path& path) { return debug_quoted(display_path(path)); }

template <class E>
std::string parse_error_debug(const E& e) {
  return fmt::format("ParseError {{ message: {}, line: {}, column: {} }}", debug_quoted(e.message), e.line, e.column);
}

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

std::string display_path(const std::filesystem::path& path) {
  std::string out;
  platform::text::append_lossy_utf8(out, path.native());
  return out;
}

std::string Error::to_string() const {
  return std::visit(
      Overload{
          [](const Io& e) { return fmt::format("{}: {}", display_path(e.path), e.source.message()); },
          [](const Json& e) { return fmt::format("{}: invalid JSON: {}", display_path(e.file), e.source.text()); },
          [](const Toml& e) { return fmt::format("{}: invalid TOML: {}", display_path(e.file), e.source.text()); },
          [](const Schema& e) { return fmt::format("{}: invalid schema: {}", display_path(e.file), e.detail); },
          [](const Rule& e) { return fmt::format("{}: rule {}: {}", display_path(e.file), e.key, e.detail); },
          [](const Catalogue& e) { return "prompts.toml: " + e.detail; },
          [](const Answers& e) { return "answers: " + e.detail; },
      },
      value_);
}

std::optional<std::string> Error::source_text() const {
  if (const auto* e = std::get_if<Io>(&value_)) return e->source.message();
  if (const auto* e = std::get_if<Json>(&value_)) return e->source.text();
  if (const auto* e = std::get_if<Toml>(&value_)) return e->source.text();
  return std::nullopt;
}

std::string Error::debug_string() const {
  return std::visit(
      Overload{
          [](const Io& e) {
            return fmt::format("Io {{ path: {}, source: Os {{ code: {}, message: {} }} }}", quoted_path(e.path),
                               e.source.value(), debug_quoted(e.source.message()));
          },
          [](const Json& e) {
            return fmt::format("Json {{ file: {}, source: {} }}", quoted_path(e.file), parse_error_debug(e.source));
          },
          [](const Toml& e) {
            return fmt::format("Toml {{ file: {}, source: {} }}", quoted_path(e.file), parse_error_debug(e.source));
          },
          [](const Schema& e) {
            return fmt::format("Schema {{ file: {}, detail: {} }}", quoted_path(e.file), debug_quoted(e.detail));
          },
          [](const Rule& e) {
            return fmt::format("Rule {{ file: {}, key: {}, detail: {} }}", quoted_path(e.file), debug_quoted(e.key),
                               debug_quoted(e.detail));
          },
          [](const Catalogue& e) { return fmt::format("Catalogue({})", debug_quoted(e.detail)); },
          [](const Answers& e) { return fmt::format("Answers {{ detail: {} }}", debug_quoted(e.detail)); },
      },
      value_);
}

}  // namespace mapping
