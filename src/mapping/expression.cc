#include "mapping/expression.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "platform/text/decimal.h"
#include "platform/text/white_space.h"

namespace mapping {
namespace {

using platform::json::Json;

bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_word(unsigned char c) { return is_ascii_letter(c) || is_digit(c) || c == '_'; }

struct Identifier {
  std::size_t start;
  std::size_t end;
};

// The identifiers of a text outside string literals. A character before an
// identifier that is a letter, digit, "_", "." or "$" makes it none; non-ASCII
// bytes count as other characters.
std::vector<Identifier> identifiers(std::string_view text) {
  std::vector<Identifier> out;
  std::optional<unsigned char> previous;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = text[i];
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < text.size() && static_cast<unsigned char>(text[j]) != c) j += text[j] == '\\' ? 2 : 1;
      i = std::min(j + 1, text.size());
      previous = c;
      continue;
    }
    const bool starts = (is_ascii_letter(c) || c == '_') &&
                        (!previous || !(is_word(*previous) || *previous == '.' || *previous == '$'));
    if (starts) {
      std::size_t j = i;
      while (j < text.size() && is_word(text[j])) ++j;
      out.push_back({i, j});
      previous = static_cast<unsigned char>(text[j - 1]);
      i = j;
      continue;
    }
    previous = c;
    ++i;
  }
  return out;
}

// The position of the "(" after an identifier ending at `end`, past white space.
std::optional<std::size_t> call_paren(std::string_view text, std::size_t end) {
  const std::string_view rest = text.substr(end);
  const std::string_view trimmed = platform::text::trim_white_space(rest);
  if (trimmed.empty() || trimmed.front() != '(') return std::nullopt;
  return end + static_cast<std::size_t>(trimmed.data() - rest.data());
}

bool calls(std::string_view text, std::string_view function) {
  for (const auto& id : identifiers(text)) {
    if (text.substr(id.start, id.end - id.start) == function && call_paren(text, id.end)) return true;
  }
  return false;
}

std::optional<uint64_t> match_key(std::string_view key) {
  if (key.starts_with('+')) key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  const auto n = platform::text::parse_decimal_digits(key, std::numeric_limits<uint64_t>::max());
  if (!n) return std::nullopt;
  return *n;
}

std::optional<std::pair<std::string_view, std::string_view>> entry_texts(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto* i = platform::json::find(entry, "if");
  const auto* t = platform::json::find(entry, "then");
  if (!i || !t || !i->is_string() || !t->is_string()) return std::nullopt;
  return std::pair<std::string_view, std::string_view>{i->get_ref<const std::string&>(),
                                                       t->get_ref<const std::string&>()};
}

// Calls `f` with each string text of the value, in the order of expression_texts.
template <class F>
void for_each_text(Json& value, F&& f) {
  if (!value.is_object()) return;
  const auto match = value.find("match");
  if (match != value.end() && match->is_object()) {
    for (auto& [_, entry] : match->items()) {
      if (!entry.is_object()) continue;
      for (const char* name : {"if", "then"}) {
        const auto text = entry.find(name);
        if (text != entry.end() && text->is_string()) f(text->template get_ref<std::string&>());
      }
    }
  }
  const auto other = value.find("else");
  if (other != value.end() && other->is_string()) f(other->template get_ref<std::string&>());
}

}  // namespace

std::optional<ExpressionParts> read_expression(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  if (const auto* d = platform::json::find(value, "default"); d && d->is_string()) {
    return ExpressionParts{{}, d->get_ref<const std::string&>()};
  }
  const auto* other = platform::json::find(value, "else");
  if (!other || !other->is_string()) return std::nullopt;
  ExpressionParts parts{{}, other->get_ref<const std::string&>()};
  const auto* match = platform::json::find(value, "match");
  if (!match) return parts;
  if (match->is_array()) {
    for (const auto& entry : *match) {
      const auto texts = entry_texts(entry);
      if (!texts) return std::nullopt;
      parts.entries.push_back(*texts);
    }
    return parts;
  }
  if (!match->is_object()) return std::nullopt;
  std::vector<std::pair<uint64_t, std::pair<std::string_view, std::string_view>>> numbered;
  for (const auto& [key, entry] : match->items()) {
    const auto n = match_key(key);
    const auto texts = entry_texts(entry);
    if (!n || !texts) return std::nullopt;
    numbered.emplace_back(*n, *texts);
  }
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [_, texts] : numbered) parts.entries.push_back(texts);
  return parts;
}

bool expressions_equal(const ExpressionParts& a, const ExpressionParts& b) {
  return a.entries == b.entries && a.else_text == b.else_text;
}

Json normalize_default_value(const ValueType& type, const Json& value) {
  if (type.kind != ValueType::Kind::object || type.name != "x:Expression") return value;
  const auto parts = read_expression(value);
  if (!parts) return value;
  Json match = Json::object();
  for (std::size_t i = 0; i < parts->entries.size(); ++i) {
    match[std::to_string(i)] = Json{{"if", parts->entries[i].first}, {"then", parts->entries[i].second}};
  }
  return Json{{"match", std::move(match)}, {"else", parts->else_text}};
}

std::vector<std::string> expression_texts(const Json& value) {
  std::vector<std::string> out;
  Json copy = value;
  for_each_text(copy, [&](std::string& text) { out.push_back(text); });
  return out;
}

std::optional<std::size_t> find_closing_paren(std::string_view text, std::size_t open) {
  int depth = 0;
  std::size_t i = open;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != c) j += text[j] == '\\' ? 2 : 1;
      i = j + 1;
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return std::nullopt;
      if (depth == 1) return i;
      --depth;
    }
    ++i;
  }
  return std::nullopt;
}

void rewrite_expression_text(std::string& text, const NameMap<EnumValueRule>* variables,
                             const NameMap<ExpressionFunction>& functions, bool apply_guarded,
                             std::vector<std::string>& messages) {
  const std::string before = text;
  if (variables) {
    std::string out;
    std::size_t copied = 0;
    bool changed = false;
    for (const auto& id : identifiers(text)) {
      const auto rule = variables->find(text.substr(id.start, id.end - id.start));
      if (rule == variables->end() || !rule->second.to || rule->second.to->empty()) continue;
      out.append(text, copied, id.start - copied);
      out += rule->second.to->front();
      copied = id.end;
      changed = true;
    }
    if (changed) {
      out.append(text, copied);
      text = std::move(out);
    }
  }
  if (!functions.empty()) {
    struct Replacement {
      std::size_t start;
      std::size_t end;
      std::string with;
    };
    std::vector<Replacement> replacements;
    for (const auto& id : identifiers(text)) {
      const auto rule = functions.find(text.substr(id.start, id.end - id.start));
      if (rule == functions.end()) continue;
      if (rule->second.prompt && !apply_guarded) continue;
      const auto open = call_paren(text, id.end);
      if (!open) continue;
      replacements.push_back({id.start, id.end, rule->second.to});
      if (rule->second.append_args.empty()) continue;
      const auto close = find_closing_paren(text, *open);
      if (!close) continue;
      const auto inside = platform::text::trim_white_space(std::string_view(text).substr(*open + 1, *close - *open - 1));
      std::string insert = inside.empty() ? "" : ", ";
      insert += fmt::format("{}", fmt::join(rule->second.append_args, ", "));
      replacements.push_back({*close, *close, std::move(insert)});
    }
    if (!replacements.empty()) {
      std::stable_sort(replacements.begin(), replacements.end(),
                       [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
      std::string out;
      std::size_t copied = 0;
      for (const auto& r : replacements) {
        out.append(text, copied, r.start - copied);
        out += r.with;
        copied = r.end;
      }
      out.append(text, copied);
      text = std::move(out);
    }
  }
  if (text != before) messages.push_back(fmt::format("{} -> {}", before, text));
}

void rewrite_expression(ConversionState& state, Json& value) {
  const auto& rules = *state.context->rules;
  const auto table = rules.enums.find("ExpressionVariable");
  const NameMap<EnumValueRule>* variables = table == rules.enums.end() ? nullptr : &table->second;
  if (!variables && rules.expression_functions.empty()) return;
  const auto texts = expression_texts(value);
  bool apply_guarded = true;
  std::string_view tag = "expression_variables";
  // The guarded function rules, in name order so the choice is stable.
  std::vector<const std::pair<const std::string, ExpressionFunction>*> guarded;
  for (const auto& entry : rules.expression_functions) {
    if (entry.second.prompt) guarded.push_back(&entry);
  }
  std::sort(guarded.begin(), guarded.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::optional<PromptId> consult;
  for (const auto& text : texts) {
    for (const auto* rule : guarded) {
      if (calls(text, rule->first)) {
        consult = rule->second.prompt;
        break;
      }
    }
    if (consult) break;
  }
  if (consult) {
    PromptContext context;
    for (const auto& text : texts) context.emplace_back("expression", text);
    const auto answers = ask(state, *consult, true, {}, std::move(context));
    const auto action = answers.find("action");
    const std::string chosen = action != answers.end() && action->second.is_string() ? action->second.get<std::string>() : "";
    tag = "counter_read";
    if (chosen == "rewrite") {
      apply_guarded = true;
    } else if (chosen == "abort") {
      state.stop = true;
      apply_guarded = false;
    } else {
      state.expression_dropped = true;
      return;
    }
  }
  std::vector<std::string> messages;
  for_each_text(value, [&](std::string& text) {
    rewrite_expression_text(text, variables, rules.expression_functions, apply_guarded, messages);
  });
  for (auto& message : messages) note_transform(state, tag, std::nullopt, std::move(message));
}

Verdict expression_removed_vars(ConversionState& state, const std::string& name, const ValueType& type, Json value,
                                Json& output) {
  std::vector<std::string> found;
  if (value.is_object() && state.variables) {
    for_each_text(value, [&](std::string& text) {
      for (const auto& id : identifiers(text)) {
        const std::string word = text.substr(id.start, id.end - id.start);
        const bool listed = std::find(state.variables->begin(), state.variables->end(), word) != state.variables->end();
        if (listed && std::find(found.begin(), found.end(), word) == found.end()) found.push_back(word);
      }
    });
  }
  if (!found.empty()) {
    note_transform(state, Transform::expression_removed_vars, std::nullopt,
                   fmt::format("uses {} which v1 does not provide in this context; the v1 default applies",
                               fmt::join(found, ", ")));
    return Verdict::keep;
  }
  const auto verdict = walk_value(state, type, value);
  output[name] = std::move(value);
  return verdict;
}

}  // namespace mapping
