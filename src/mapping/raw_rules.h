// The records of a rule text ("v016_to_v1.toml", "normalize_016x.toml") as
// read from TOML, before compilation. They check the shape of what is
// written only; names are taken as written and judged by compile_rule_file.
//
//   RawRules        version (u32, required) and fourteen optional tables
//   RawRule         a string (rename) | RawRuleTable
//   RawRuleTable    to, drop, convert, transform, move, params, payload
//                   (also an array of exactly these seven values)
//   RawTarget       a string | an array of strings
//   RawParams       variables (array of strings; also [[...]] positionally)
//   RawSeparator    from, to (both required; also [from, to, ...])
//   RawFunction     a string (rename) | { to, append_args?, prompt? } (other
//                   keys ignored)
//   RawSignInGrants permissions
//   RawDefaultRoles added_in_v016, min_coverage (u8)
//   RawSpamTags     renamed, removed_prefixes, added (tag -> f64)
//
// Every map is ordered by the bytes of its keys.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "mapping/toml_reader.h"

namespace mapping {

using RawTarget = std::variant<std::string, std::vector<std::string>>;

struct RawParams {
  std::vector<std::string> variables;
  bool operator==(const RawParams&) const = default;
};

struct RawRuleTable {
  std::optional<RawTarget> to;
  bool drop = false;
  std::optional<std::string> convert;
  std::optional<std::string> transform;
  std::optional<std::string> move;
  std::optional<RawParams> params;
  std::optional<std::string> payload;
  bool operator==(const RawRuleTable&) const = default;
};

// A string is the rename form: the same as a table holding only `to`.
using RawRule = std::variant<std::string, RawRuleTable>;
using RawRuleMap = std::map<std::string, RawRule>;

struct RawSeparator {
  std::string from;
  std::string to;
  bool operator==(const RawSeparator&) const = default;
};

struct RawFunctionTable {
  std::string to;
  std::vector<std::string> append_args;
  std::optional<std::string> prompt;
  bool operator==(const RawFunctionTable&) const = default;
};
using RawFunction = std::variant<std::string, RawFunctionTable>;

struct RawSignInGrants {
  std::vector<std::string> permissions;
};

struct RawDefaultRoles {
  std::vector<std::string> added_in_v016;
  uint8_t min_coverage = 0;
};

struct RawSpamTags {
  std::map<std::string, std::string> renamed;
  std::vector<std::string> removed_prefixes;
  std::map<std::string, double> added;
};

struct RawRules {
  uint32_t version = 0;
  RawRuleMap objects;
  std::map<std::string, std::string> schemas;
  std::map<std::string, std::string> retired_enums;
  std::map<std::string, RawRuleMap> variants;
  std::map<std::string, RawRuleMap> properties;
  std::map<std::string, RawRuleMap> enums;
  std::map<std::string, RawSeparator> enum_separators;
  std::map<std::string, std::map<std::string, std::string>> defaults;
  std::map<std::string, std::vector<std::string>> permission_grants;
  RawSignInGrants sign_in_grants;
  RawDefaultRoles default_roles;
  std::map<std::string, RawFunction> expression_functions;
  RawSpamTags spam_tags;
  std::map<std::string, std::string> populated;
};

// One rule entry; every failure is "data did not match any variant of
// untagged enum RawRule".
Read<RawRule> read_raw_rule(const ::toml::node& value);
Read<RawSeparator> read_raw_separator(const ::toml::node& value);
Read<RawFunction> read_raw_function(const ::toml::node& value);
Read<RawSpamTags> read_raw_spam_tags(const ::toml::node& value);
Read<RawDefaultRoles> read_raw_default_roles(const ::toml::node& value);
Read<RawSignInGrants> read_raw_sign_in_grants(const ::toml::node& value);
// The whole document from its root table.
Read<RawRules> read_raw_rules(const ::toml::table& root);

}  // namespace mapping
