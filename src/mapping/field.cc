#include "mapping/field.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include <fmt/format.h>

namespace mapping {
namespace {

using platform::json::Json;

template <class T>
Read<void> assign_optional(std::optional<T>& field, Read<T> read) {
  if (!read) return std::unexpected(std::move(read.error()));
  field = std::move(*read);
  return {};
}

Read<RawChoice> read_raw_choice(const ::toml::node& value) {
  const auto* table = value.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(value, "struct RawChoice"));
  RawChoice out;
  bool seen[2] = {false, false};
  auto read = read_record(*table, {"value", "label"}, [&](std::size_t i, const ::toml::node& v) {
    seen[i] = true;
    return assign(i == 0 ? out.value : out.label, read_string(v));
  });
  if (!read) return std::unexpected(std::move(read.error()));
  if (!seen[0]) return std::unexpected(missing_field(value, "value"));
  if (!seen[1]) return std::unexpected(missing_field(value, "label"));
  return out;
}

Read<RawCondition> read_raw_condition(const ::toml::node& value) {
  const auto* table = value.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(value, "struct RawCondition"));
  RawCondition out;
  bool has_field = false;
  auto read = read_record(*table, {"field", "equals", "not_equals"}, [&](std::size_t i, const ::toml::node& v) {
    if (i == 0) {
      has_field = true;
      return assign(out.field, read_string(v));
    }
    return assign_optional(i == 1 ? out.equals : out.not_equals, read_string(v));
  });
  if (!read) return std::unexpected(std::move(read.error()));
  if (!has_field) return std::unexpected(missing_field(value, "field"));
  return out;
}

Read<RawRequired> read_raw_required(const ::toml::node& value) {
  if (const auto* b = value.as_boolean()) return RawRequired(b->get());
  if (auto condition = read_raw_condition(value)) return RawRequired(std::move(*condition));
  return std::unexpected(untagged_mismatch(value, "RawRequired"));
}

Read<std::vector<RawChoice>> read_choices(const ::toml::node& value) {
  const auto* array = value.as_array();
  if (array == nullptr) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<RawChoice> out;
  for (const auto& item : *array) {
    auto choice = read_raw_choice(item);
    if (!choice) return std::unexpected(std::move(choice.error()));
    out.push_back(std::move(*choice));
  }
  return out;
}

// Plain decimal notation: no exponent, no fractional part when whole.
std::string plain_number(double v) {
  std::string s = fmt::format("{}", v);
  const auto e = s.find('e');
  if (e == std::string::npos) return s;
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string mantissa = s.substr(0, e);
  const bool negative = !mantissa.empty() && mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  const auto dot = mantissa.find('.');
  std::string digits = mantissa;
  int point = static_cast<int>(mantissa.size());
  if (dot != std::string::npos) {
    digits.erase(dot, 1);
    point = static_cast<int>(dot);
  }
  point += exponent;
  std::string out;
  if (point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int>(digits.size())) {
    out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return negative ? "-" + out : out;
}

bool is_option(const std::vector<ChoiceOption>& options, const std::string& value) {
  for (const auto& o : options) {
    if (o.value == value) return true;
  }
  return false;
}

std::expected<Condition, std::string> compile_condition(const RawCondition& raw, std::string_view problem) {
  if (raw.equals.has_value() == raw.not_equals.has_value()) return std::unexpected(std::string(problem));
  if (raw.equals) return Condition{raw.field, Condition::Test::equals, *raw.equals};
  return Condition{raw.field, Condition::Test::not_equals, *raw.not_equals};
}

}  // namespace

Read<RawField> read_raw_field(const ::toml::node& value) {
  const auto* table = value.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(value, "struct RawField"));
  RawField out;
  bool seen[3] = {false, false, false};
  auto read = read_record(
      *table, {"name", "label", "kind", "default", "options", "when", "required", "min", "max", "schema"},
      [&](std::size_t i, const ::toml::node& v) -> Read<void> {
        switch (i) {
          case 0: seen[0] = true; return assign(out.name, read_string(v));
          case 1: seen[1] = true; return assign(out.label, read_string(v));
          case 2: seen[2] = true; return assign(out.kind, read_string(v));
          case 3: out.default_value = toml_to_json(v); return {};
          case 4: return assign_optional(out.options, read_choices(v));
          case 5: return assign_optional(out.when, read_raw_condition(v));
          case 6: return assign_optional(out.required, read_raw_required(v));
          case 7: return assign_optional(out.min, read_f64(v));
          case 8: return assign_optional(out.max, read_f64(v));
          default: return assign_optional(out.schema, read_string(v));
        }
      });
  if (!read) return std::unexpected(std::move(read.error()));
  constexpr std::string_view kRequired[] = {"name", "label", "kind"};
  for (int i = 0; i < 3; ++i) {
    if (!seen[i]) return std::unexpected(missing_field(value, kRequired[i]));
  }
  return out;
}

Json toml_to_json(const ::toml::node& value) {
  switch (value.type()) {
    case ::toml::node_type::string: return value.as_string()->get();
    case ::toml::node_type::integer: return value.as_integer()->get();
    case ::toml::node_type::floating_point: {
      const double d = value.as_floating_point()->get();
      if (!std::isfinite(d)) return nullptr;
      return d;
    }
    case ::toml::node_type::boolean: return value.as_boolean()->get();
    case ::toml::node_type::array: {
      Json out = Json::array();
      for (const auto& item : *value.as_array()) out.push_back(toml_to_json(item));
      return out;
    }
    case ::toml::node_type::table: {
      Json out = Json::object();
      for (const auto& [key, item] : *value.as_table()) out[std::string(key.str())] = toml_to_json(item);
      return out;
    }
    default: {
      std::ostringstream text;
      if (const auto* dt = value.as_date_time()) text << dt->get();
      if (const auto* d = value.as_date()) text << d->get();
      if (const auto* t = value.as_time()) text << t->get();
      return Json{{"$__toml_private_datetime", text.str()}};
    }
  }
}

bool Condition::holds(const FieldAnswers& answers) const {
  const auto it = answers.find(field);
  const bool equal = it != answers.end() && it->second.is_string() && it->second.get_ref<const std::string&>() == value;
  return test == Test::equals ? equal : !equal;
}

bool Requirement::is_required(const FieldAnswers& answers) const {
  switch (tag) {
    case Tag::no: return false;
    case Tag::yes: return true;
    case Tag::conditional: return condition->holds(answers);
  }
  return false;
}

std::optional<std::string> Field::validate_value(const Json& value) const {
  using Tag = FieldKind::Tag;
  switch (kind.tag) {
    case Tag::choice:
      if (!value.is_string()) return "expected a string";
      if (!is_option(kind.options, value.get<std::string>())) return value.get<std::string>() + " is not one of the options";
      return std::nullopt;
    case Tag::multi_choice:
      if (!value.is_array()) return "expected a list";
      for (const auto& item : value) {
        if (!item.is_string()) return "expected a string";
        if (!is_option(kind.options, item.get<std::string>())) return item.get<std::string>() + " is not one of the options";
      }
      return std::nullopt;
    case Tag::boolean:
      if (!value.is_boolean()) return "expected true or false";
      return std::nullopt;
    case Tag::number: {
      if (!value.is_number()) return "expected a number";
      const double n = value.get<double>();
      if ((kind.min && n < *kind.min) || (kind.max && n > *kind.max)) return plain_number(n) + " is out of range";
      return std::nullopt;
    }
    case Tag::string:
    case Tag::secret:
      if (!value.is_string()) return "expected a string";
      return std::nullopt;
    case Tag::list:
      if (!value.is_array()) return "expected a list of strings";
      for (const auto& item : value) {
        if (!item.is_string()) return "expected a list of strings";
      }
      return std::nullopt;
    case Tag::object:
      if (!value.is_object()) return "expected an object";
      return std::nullopt;
    case Tag::policy_map:
      if (!value.is_object()) return "expected a table of pin or inherit";
      for (const auto& item : value) {
        if (!item.is_string() || (item.get<std::string>() != "pin" && item.get<std::string>() != "inherit")) {
          return "expected a table of pin or inherit";
        }
      }
      return std::nullopt;
  }
  return std::nullopt;
}

std::expected<Field, Error> compile_field(PromptId prompt, const RawField& raw) {
  const auto fail = [&](std::string_view problem) {
    return std::unexpected(Error::catalogue(fmt::format("{}.{}: {}", prompt_name(prompt), raw.name, problem)));
  };
  using Tag = FieldKind::Tag;
  static constexpr std::pair<std::string_view, Tag> kKinds[] = {
      {"choice", Tag::choice}, {"multi_choice", Tag::multi_choice}, {"bool", Tag::boolean},
      {"number", Tag::number}, {"string", Tag::string},             {"secret", Tag::secret},
      {"list", Tag::list},     {"object", Tag::object},             {"policy_map", Tag::policy_map},
  };
  Field field;
  field.name = raw.name;
  field.label = raw.label;
  bool known = false;
  for (const auto& [name, tag] : kKinds) {
    if (name == raw.kind) {
      field.kind.tag = tag;
      known = true;
    }
  }
  if (!known) return fail(fmt::format("unknown kind {}", raw.kind));
  switch (field.kind.tag) {
    case Tag::choice:
    case Tag::multi_choice:
      if (!raw.options || raw.options->empty()) return fail("options required");
      for (const auto& o : *raw.options) field.kind.options.push_back({o.value, o.label});
      break;
    case Tag::number:
      field.kind.min = raw.min;
      field.kind.max = raw.max;
      break;
    case Tag::object:
      if (!raw.schema) return fail("schema required");
      field.kind.schema = *raw.schema;
      break;
    default: break;
  }
  if (raw.required) {
    if (const auto* b = std::get_if<bool>(&*raw.required)) {
      field.required.tag = *b ? Requirement::Tag::yes : Requirement::Tag::no;
    } else {
      auto condition = compile_condition(std::get<RawCondition>(*raw.required), "condition needs equals or not_equals");
      if (!condition) return fail(condition.error());
      field.required = Requirement{Requirement::Tag::conditional, std::move(*condition)};
    }
  }
  if (raw.when) {
    auto condition = compile_condition(*raw.when, "when needs equals or not_equals");
    if (!condition) return fail(condition.error());
    field.when = std::move(*condition);
  }
  if (raw.default_value) {
    if (auto problem = field.validate_value(*raw.default_value)) return fail("default: " + *problem);
    field.default_value = raw.default_value;
  }
  return field;
}

}  // namespace mapping
