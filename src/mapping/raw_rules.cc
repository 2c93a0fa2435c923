#include "mapping/raw_rules.h"

#include <fmt/format.h>

namespace mapping {
namespace {

// The tries of an untagged value fail without a reason: only whether a form
// fits matters.
using Fits = std::optional<RawRuleTable>;

std::optional<RawTarget> try_target(const ::toml::node& value) {
  if (const auto* s = value.as_string()) return RawTarget(s->get());
  if (auto list = read_strings(value)) return RawTarget(std::move(*list));
  return std::nullopt;
}

std::optional<RawParams> try_params(const ::toml::node& value) {
  if (const auto* array = value.as_array()) {
    if (array->size() != 1) return std::nullopt;
    auto list = read_strings(*array->get(0));
    if (!list) return std::nullopt;
    return RawParams{std::move(*list)};
  }
  const auto* table = value.as_table();
  if (table == nullptr || table->size() != 1) return std::nullopt;
  const auto* variables = member(*table, "variables");
  if (variables == nullptr) return std::nullopt;
  auto list = read_strings(*variables);
  if (!list) return std::nullopt;
  return RawParams{std::move(*list)};
}

std::optional<std::string> try_string(const ::toml::node& value) {
  if (const auto* s = value.as_string()) return s->get();
  return std::nullopt;
}

// Field `index` of RawRuleTable in declared order: to, drop, convert,
// transform, move, params, payload.
bool try_rule_field(RawRuleTable& out, std::size_t index, const ::toml::node& value) {
  switch (index) {
    case 0: return (out.to = try_target(value)).has_value();
    case 1:
      if (const auto* b = value.as_boolean()) {
        out.drop = b->get();
        return true;
      }
      return false;
    case 2: return (out.convert = try_string(value)).has_value();
    case 3: return (out.transform = try_string(value)).has_value();
    case 4: return (out.move = try_string(value)).has_value();
    case 5: return (out.params = try_params(value)).has_value();
    case 6: return (out.payload = try_string(value)).has_value();
  }
  return false;
}

constexpr std::string_view kRuleFields[] = {"to", "drop", "convert", "transform", "move", "params", "payload"};

Fits try_rule_table(const ::toml::node& value) {
  RawRuleTable out;
  if (const auto* array = value.as_array()) {
    if (array->size() != std::size(kRuleFields)) return std::nullopt;
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (!try_rule_field(out, i, *array->get(i))) return std::nullopt;
    }
    return out;
  }
  const auto* table = value.as_table();
  if (table == nullptr) return std::nullopt;
  for (const auto& [key, item] : *table) {
    std::size_t index = 0;
    while (index < std::size(kRuleFields) && kRuleFields[index] != key.str()) ++index;
    if (index == std::size(kRuleFields) || !try_rule_field(out, index, item)) return std::nullopt;
  }
  return out;
}

Read<RawRuleMap> read_rule_map(const ::toml::node& value) { return read_map<RawRule>(value, read_raw_rule); }

Read<std::map<std::string, RawRuleMap>> read_nested_rule_map(const ::toml::node& value) {
  return read_map<RawRuleMap>(value, read_rule_map);
}

Read<std::map<std::string, std::string>> read_text_map(const ::toml::node& value) {
  return read_map<std::string>(value, read_string);
}

}  // namespace

Read<RawRule> read_raw_rule(const ::toml::node& value) {
  if (const auto* s = value.as_string()) return RawRule(s->get());
  if (auto table = try_rule_table(value)) return RawRule(std::move(*table));
  return std::unexpected(untagged_mismatch(value, "RawRule"));
}

Read<RawSeparator> read_raw_separator(const ::toml::node& value) {
  RawSeparator out;
  if (const auto* array = value.as_array()) {
    if (array->size() < 2) {
      ReadError e(fmt::format("invalid length {}, expected struct RawSeparator with 2 elements", array->size()));
      return std::unexpected(std::move(e.at(value)));
    }
    for (std::size_t i = 0; i < 2; ++i) {
      auto s = read_string(*array->get(i));
      if (!s) return std::unexpected(std::move(s.error()));
      (i == 0 ? out.from : out.to) = std::move(*s);
    }
    return out;
  }
  const auto* table = value.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(value, "struct RawSeparator"));
  bool seen[2] = {false, false};
  auto read = read_record(*table, {"from", "to"}, [&](std::size_t i, const ::toml::node& v) -> Read<void> {
    seen[i] = true;
    return assign(i == 0 ? out.from : out.to, read_string(v));
  });
  if (!read) return std::unexpected(std::move(read.error()));
  if (!seen[0]) return std::unexpected(missing_field(value, "from"));
  if (!seen[1]) return std::unexpected(missing_field(value, "to"));
  return out;
}

Read<RawFunction> read_raw_function(const ::toml::node& value) {
  if (const auto* s = value.as_string()) return RawFunction(s->get());
  const auto* table = value.as_table();
  if (table != nullptr) {
    RawFunctionTable out;
    bool has_to = false;
    bool fits = true;
    for (const auto& [key, item] : *table) {
      if (key.str() == "to") {
        auto s = try_string(item);
        fits = s.has_value();
        if (fits) out.to = std::move(*s);
        has_to = true;
      } else if (key.str() == "append_args") {
        auto list = read_strings(item);
        fits = list.has_value();
        if (fits) out.append_args = std::move(*list);
      } else if (key.str() == "prompt") {
        out.prompt = try_string(item);
        fits = out.prompt.has_value();
      }
      if (!fits) break;
    }
    if (fits && has_to) return RawFunction(std::move(out));
  }
  return std::unexpected(untagged_mismatch(value, "RawFunction"));
}

Read<RawSpamTags> read_raw_spam_tags(const ::toml::node& value) {
  RawSpamTags out;
  auto field = [&](std::size_t i, const ::toml::node& v) -> Read<void> {
    switch (i) {
      case 0: return assign(out.renamed, read_map<std::string>(v, read_string));
      case 1: return assign(out.removed_prefixes, read_strings(v));
      default: return assign(out.added, read_map<double>(v, read_f64));
    }
  };
  if (const auto* array = value.as_array()) {
    for (std::size_t i = 0; i < array->size() && i < 3; ++i) {
      if (auto read = field(i, *array->get(i)); !read) return std::unexpected(std::move(read.error().at(value)));
    }
    return out;
  }
  const auto* table = value.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(value, "struct RawSpamTags"));
  if (auto read = read_record(*table, {"renamed", "removed_prefixes", "added"}, field); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return out;
}

Read<RawDefaultRoles> read_raw_default_roles(const ::toml::node& value) {
  RawDefaultRoles out;
  auto field = [&](std::size_t i, const ::toml::node& v) -> Read<void> {
    if (i == 0) return assign(out.added_in_v016, read_strings(v));
    return assign(out.min_coverage, read_u8(v));
  };
  if (const auto* array = value.as_array()) {
    for (std::size_t i = 0; i < array->size() && i < 2; ++i) {
      if (auto read = field(i, *array->get(i)); !read) return std::unexpected(std::move(read.error().at(value)));
    }
    return out;
  }
  const auto* table = value.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(value, "struct RawDefaultRoles"));
  if (auto read = read_record(*table, {"added_in_v016", "min_coverage"}, field); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return out;
}

Read<RawSignInGrants> read_raw_sign_in_grants(const ::toml::node& value) {
  RawSignInGrants out;
  if (const auto* array = value.as_array()) {
    if (array->empty()) return out;
    if (auto read = assign(out.permissions, read_strings(*array->get(0))); !read) {
      return std::unexpected(std::move(read.error().at(value)));
    }
    return out;
  }
  const auto* table = value.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(value, "struct RawSignInGrants"));
  auto read = read_record(*table, {"permissions"},
                          [&](std::size_t, const ::toml::node& v) { return assign(out.permissions, read_strings(v)); });
  if (!read) return std::unexpected(std::move(read.error()));
  return out;
}

Read<RawRules> read_raw_rules(const ::toml::table& root) {
  RawRules out;
  bool has_version = false;
  auto read = read_record(
      root,
      {"version", "objects", "schemas", "retired_enums", "variants", "properties", "enums", "enum_separators",
       "defaults", "permission_grants", "sign_in_grants", "default_roles", "expression_functions", "spam_tags",
       "populated"},
      [&](std::size_t i, const ::toml::node& v) -> Read<void> {
        switch (i) {
          case 0: has_version = true; return assign(out.version, read_u32(v));
          case 1: return assign(out.objects, read_rule_map(v));
          case 2: return assign(out.schemas, read_text_map(v));
          case 3: return assign(out.retired_enums, read_text_map(v));
          case 4: return assign(out.variants, read_nested_rule_map(v));
          case 5: return assign(out.properties, read_nested_rule_map(v));
          case 6: return assign(out.enums, read_nested_rule_map(v));
          case 7: return assign(out.enum_separators, read_map<RawSeparator>(v, read_raw_separator));
          case 8: return assign(out.defaults, read_map<std::map<std::string, std::string>>(v, read_text_map));
          case 9: return assign(out.permission_grants, read_map<std::vector<std::string>>(v, read_strings));
          case 10: return assign(out.sign_in_grants, read_raw_sign_in_grants(v));
          case 11: return assign(out.default_roles, read_raw_default_roles(v));
          case 12: return assign(out.expression_functions, read_map<RawFunction>(v, read_raw_function));
          case 13: return assign(out.spam_tags, read_raw_spam_tags(v));
          default: return assign(out.populated, read_text_map(v));
        }
      });
  if (!read) return std::unexpected(std::move(read.error()));
  if (!has_version) {
    ReadError e("missing field `version`");
    e.line = 1;
    e.column = 1;
    return std::unexpected(std::move(e));
  }
  return out;
}

}  // namespace mapping
