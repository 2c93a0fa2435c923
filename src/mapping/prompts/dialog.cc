#include "mapping/prompts/dialog.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "mapping/catalogue.h"
#include "mapping/convert.h"
#include "mapping/issue.h"
#include "mapping/prompt_id.h"
#include "platform/json/json.h"
#include "platform/try.h"

namespace mapping::prompts {

namespace {

using platform::json::Json;

std::string_view trim_answer(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> split_commas(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const auto comma = text.find(',');
    const auto piece = trim_answer(text.substr(0, comma));
    if (!piece.empty()) pieces.push_back(piece);
    if (comma == std::string_view::npos) return pieces;
    text.remove_prefix(comma + 1);
  }
}

bool is_decimal_number_text(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits();
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

std::string bound_text(const std::optional<double>& bound, std::string_view missing) {
  return bound ? fmt::format("{}", *bound) : std::string(missing);
}

}  // namespace

std::string field_prompt_text(const Field& field, const std::optional<Json>& current) {
  std::ostringstream out;
  out << "  " << field.label;
  switch (field.kind.tag) {
    case FieldKind::Tag::choice:
    case FieldKind::Tag::multi_choice:
      out << '\n';
      for (std::size_t i = 0; i < field.kind.options.size(); ++i)
        out << fmt::format("    {}) {} [{}]\n", i + 1, field.kind.options[i].label, field.kind.options[i].value);
      if (field.kind.tag == FieldKind::Tag::multi_choice) out << "  (comma separated)";
      break;
    case FieldKind::Tag::boolean: out << " (y/n)"; break;
    case FieldKind::Tag::number:
      if (field.kind.min || field.kind.max)
        out << fmt::format(" ({} to {})", bound_text(field.kind.min, "-inf"), bound_text(field.kind.max, "+inf"));
      break;
    case FieldKind::Tag::list: out << " (comma separated)"; break;
    case FieldKind::Tag::object: out << fmt::format(" (JSON {})", field.kind.schema); break;
    default: break;
  }
  if (current) {
    if (field.kind.tag == FieldKind::Tag::secret) out << " [keep current]";
    else out << " [" << display_value(*current) << "]";
  }
  out << ": ";
  return out.str();
}

namespace {

DialogError io_error(std::error_code code) { return DialogError{DialogError::Kind::io, code, code.message()}; }

std::expected<void, DialogError> flush_dialog(std::ostream& out) {
  out.flush();
  if (!out) return std::unexpected(io_error(std::make_error_code(std::errc::io_error)));
  return {};
}

// Asks one field until it has a value or is left out; none when left out.
std::expected<std::optional<Json>, DialogError> ask_field(const Field& field, const FieldAnswers& conditions,
                                                          const std::optional<Json>& current, AnswerInput& lines,
                                                          std::ostream& out) {
  for (;;) {
    out << field_prompt_text(field, current);
    TW_CHECK(flush_dialog(out));
    std::string line;
    auto read = field.kind.tag == FieldKind::Tag::secret ? lines.read_hidden_line(out, line) : lines.read_line(line);
    if (!read) return std::unexpected(io_error(read.error()));
    if (*read == 0)
      return std::unexpected(DialogError{DialogError::Kind::end_of_input, std::make_error_code(std::errc::io_error),
                                         "input closed before all questions were answered"});
    const bool required = field.required.is_required(conditions);
    const auto text = trim_answer(line);
    std::expected<Json, std::string> value = std::unexpected(std::string("a value is required"));
    if (text.empty()) {
      if (current) return std::optional<Json>(*current);
      if (!required) return std::optional<Json>();
    } else {
      value = parse_field_text(field, text);
      if (value) return std::optional<Json>(std::move(*value));
    }
    out << "  " << value.error() << '\n';
  }
}

}  // namespace

std::expected<std::string, std::string> parse_choice(const std::vector<ChoiceOption>& options, std::string_view text) {
  const std::string rejected = fmt::format("choose 1-{} or one of the listed values", options.size());
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc() && end == digits.data() + digits.size()) {
      if (n < 1 || n > options.size()) return std::unexpected(rejected);
      return options[n - 1].value;
    }
  }
  for (const auto& option : options)
    if (option.value == text) return option.value;
  return std::unexpected(rejected);
}

YesNo parse_yes_no(std::string_view text) {
  std::string lower(text);
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "y" || lower == "yes" || lower == "true") return YesNo::yes;
  if (lower == "n" || lower == "no" || lower == "false") return YesNo::no;
  return YesNo::unrecognised;
}

std::string display_value(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array()) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) out += (i == 0 ? "" : ", ") + display_value(value[i]);
    return out;
  }
  return compact_json(value);
}

std::expected<Json, std::string> parse_field_text(const Field& field, std::string_view text) {
  switch (field.kind.tag) {
    case FieldKind::Tag::choice: {
      auto chosen = parse_choice(field.kind.options, text);
      if (!chosen) return std::unexpected(chosen.error());
      return Json(*chosen);
    }
    case FieldKind::Tag::multi_choice: {
      Json values = Json::array();
      for (const auto piece : split_commas(text)) {
        auto chosen = parse_choice(field.kind.options, piece);
        if (!chosen) return std::unexpected(chosen.error());
        values.push_back(*chosen);
      }
      return values;
    }
    case FieldKind::Tag::boolean:
      switch (parse_yes_no(text)) {
        case YesNo::yes: return Json(true);
        case YesNo::no: return Json(false);
        default: return std::unexpected(std::string("answer y or n"));
      }
    case FieldKind::Tag::number: {
      if (!is_decimal_number_text(text)) return std::unexpected(std::string("enter a number"));
      const double number = std::strtod(std::string(text).c_str(), nullptr);
      if (!std::isfinite(number)) return std::unexpected(std::string("enter a number"));
      if ((field.kind.min && number < *field.kind.min) || (field.kind.max && number > *field.kind.max))
        return std::unexpected(std::string("the value is out of range"));
      if (std::trunc(number) == number && std::fabs(number) < 9000000000000000.0)
        return Json(static_cast<int64_t>(number));
      return Json(number);
    }
    case FieldKind::Tag::list: {
      Json values = Json::array();
      for (const auto piece : split_commas(text)) values.push_back(std::string(piece));
      return values;
    }
    case FieldKind::Tag::object: {
      auto parsed = platform::json::parse(text);
      if (!parsed) return std::unexpected(fmt::format("invalid JSON: {}", parsed.error().text()));
      if (auto problem = field.validate_value(*parsed)) return std::unexpected(*problem);
      return std::move(*parsed);
    }
    default: return Json(std::string(text));
  }
}

Outcome plan_with_answers(const PrepareInput& input, const Answers& answers) {
  ConvertContext context = target_edition(*input.engine, false, answers, input.options);
  for (const auto& object : input.objects) {
    if (object.kind != "Account" && object.kind != "x:Account") continue;
    if (const auto id = object.id.number()) context.owner_accounts.insert(*id);
  }
  return convert_objects(context, input.objects);
}

PrepareOutcome validate_answers(const PrepareInput& input, const Answers& answers) {
  PrepareOutcome outcome;
  outcome.plan = plan_with_answers(input, answers);
  outcome.unresolved = unresolved_items(*input.engine, answers, outcome.plan);
  outcome.unreadable = input.unreadable;
  return outcome;
}

std::expected<DialogResult, DialogError> run_prepare_dialog(const PrepareInput& input, Answers& answers,
                                                            AnswerInput& lines, std::ostream& out) {
  const Catalogue& catalogue = input.engine->catalogue();
  out << "tarnwick-migrate prepare: review how the v0.16 settings are converted to v1.\n"
         "Press Enter to accept the value in brackets.\n";
  Outcome plan = plan_with_answers(input, answers);
  uint64_t answered_now = 0;
  std::optional<std::size_t> previous_section;
  for (;;) {
    const PromptRequest* open = nullptr;
    for (const auto& question : plan.prompts)
      if (!question.answered) {
        open = &question;
        break;
      }
    if (open == nullptr) break;
    const PromptRequest question = *open;
    const Prompt& prompt = catalogue.prompt(question.prompt);
    if (prompt.section < catalogue.sections().size()) {
      if (!previous_section || *previous_section != prompt.section)
        out << "\n==== " << catalogue.sections()[prompt.section].title << " ====\n";
      previous_section = prompt.section;
    }
    out << '\n' << prompt.title;
    if (question.object) out << " (" << display(*question.object) << ")";
    out << "\n  v0.16: " << prompt.v016 << "\n  v1:    " << prompt.v1 << '\n';
    if (prompt.recommendation) out << "  Recommended: " << *prompt.recommendation << '\n';
    for (const auto& [name, value] : question.context) out << "  " << name << ": " << value << '\n';

    FieldAnswers answer;
    for (const auto& field : prompt.fields) {
      if (field.kind.tag == FieldKind::Tag::policy_map) continue;
      FieldAnswers conditions = question.fields;
      for (const auto& [name, value] : answer) conditions.insert_or_assign(name, value);
      if (field.when && !field.when->holds(conditions)) continue;
      std::optional<Json> current;
      if (const auto it = question.fields.find(field.name); it != question.fields.end() && !it->second.is_null())
        current = it->second;
      else if (field.default_value)
        current = *field.default_value;
      TW_TRY(auto value, ask_field(field, conditions, current, lines, out));
      if (value) answer.insert_or_assign(field.name, std::move(*value));
    }
    if (question.object)
      answers.instance.insert_or_assign(std::make_tuple(question.prompt, question.object->kind, question.object->id),
                                        std::move(answer));
    else
      answers.global.insert_or_assign(question.prompt, std::move(answer));

    plan = plan_with_answers(input, answers);
    for (const auto& again : plan.prompts)
      if (!again.answered && again.prompt == question.prompt && again.object == question.object)
        return std::unexpected(DialogError{DialogError::Kind::pending, {},
                                           fmt::format("question {} is still pending after being answered",
                                                       prompt_name(question.prompt))});
    ++answered_now;
  }

  DialogResult result;
  result.outcome.unresolved = unresolved_items(*input.engine, answers, plan);
  result.outcome.plan = std::move(plan);
  result.outcome.unreadable = input.unreadable;
  result.outcome.answered_now = answered_now;
  out << render_summary(result.outcome);
  out << "\nWrite answers.toml and prepare-report.txt? [Y/n] ";
  TW_CHECK(flush_dialog(out));
  std::string line;
  auto read = lines.read_line(line);
  if (!read) return std::unexpected(io_error(read.error()));
  const auto text = trim_answer(line);
  result.declined = !text.empty() && parse_yes_no(text) != YesNo::yes;
  return result;
}

}  // namespace mapping::prompts
