// A compiled rule text: every rule validated, transform and conversion names
// resolved, targets split. compile_rule_file reads the text through the
// records of raw_rules.h (a reading failure is a Toml error of the file) and
// compiles it section by section; any other failure is a Rule error naming
// the file, the entry key ("schema.name" inside nested tables) and a detail.
// Names are not checked against the schemas here.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "mapping/error.h"
#include "mapping/prompt_id.h"

namespace mapping {

// The named transforms, in number order.
enum class Transform : uint8_t {
  ai_model_union,
  spam_llm_to_ai,
  dns_sig0,
  in_memory_cluster,
  azure_auth,
  s3_session_token,
  oidc_directory,
  oidc_token_lifetimes,
  oauth_registration,
  client_ip_source,
  permissions,
  dmarc_envelope_from,
  acme_description,
  search_fields_filter,
  expression_removed_vars,
  dezev_bundle,
  spam_tag,
  encryption_at_rest,
  email_encrypt_on_append,
  public_key_encryption,
  oauth_client_scopes,
  email_compression,
};

// The value conversions of properties, in number order.
enum class Conversion : uint8_t {
  compatible,
  string_to_unsigned,
  unsigned_to_string,
  scalar_to_set,
  set_to_scalar,
  string_to_public_optional,
};

std::string_view transform_name(Transform t);
std::optional<Transform> transform_from_name(std::string_view name);
std::string_view conversion_name(Conversion c);
std::optional<Conversion> conversion_from_name(std::string_view name);

struct ObjectRule {
  struct Keep {
    bool operator==(const Keep&) const = default;
  };
  struct Drop {
    bool operator==(const Drop&) const = default;
  };
  std::optional<std::string> to;  // the new kind name, with any action
  std::variant<Keep, Drop, Transform> action;
  bool operator==(const ObjectRule&) const = default;
};

struct VariantRule {
  enum class Kind : uint8_t { payload_compatible, rename, drop, transform };
  Kind kind = Kind::drop;
  std::string to;             // rename
  Transform transform{};      // transform
  bool operator==(const VariantRule&) const = default;
};

struct PropertyRule {
  enum class Kind : uint8_t { convert, rename, drop, move, transform };
  Kind kind = Kind::drop;
  Conversion conversion = Conversion::compatible;  // convert, rename
  std::string to;                                  // rename: new name; move: target property
  std::string schema;                              // move: target schema
  Transform transform{};                           // transform
  std::vector<std::string> variables;              // transform
  bool operator==(const PropertyRule&) const = default;
};

// Absent targets: the value is dropped; one target renames; several split.
struct EnumValueRule {
  std::optional<std::vector<std::string>> to;
  bool operator==(const EnumValueRule&) const = default;
};

enum class DefaultPolicy : uint8_t { pin, inherit };
std::optional<DefaultPolicy> default_policy_from_name(std::string_view name);

struct SchemaDefaults {
  std::unordered_map<std::string, DefaultPolicy> properties;
  std::optional<DefaultPolicy> all;  // the entry "*"
};

struct ExpressionFunction {
  std::string to;
  std::vector<std::string> append_args;
  std::optional<PromptId> prompt;
  bool operator==(const ExpressionFunction&) const = default;
};

struct DefaultRoles {
  std::vector<std::string> added_in_v016;
  uint8_t min_coverage = 0;  // 0 to 100
};

struct SpamTags {
  std::unordered_map<std::string, std::string> renamed;
  std::vector<std::string> removed_prefixes;
  std::vector<std::pair<std::string, double>> added;  // byte order of the tag
};

template <class V>
using NameMap = std::unordered_map<std::string, V>;

struct RuleSet {
  NameMap<ObjectRule> objects;
  NameMap<NameMap<VariantRule>> variants;
  NameMap<NameMap<PropertyRule>> properties;
  NameMap<NameMap<EnumValueRule>> enums;
  NameMap<std::pair<std::string, std::string>> enum_separators;  // (from, to)
  NameMap<SchemaDefaults> defaults;
  // (new permission, old permissions granting it), byte order of the new one.
  std::vector<std::pair<std::string, std::vector<std::string>>> permission_grants;
  std::vector<std::string> sign_in_grants;
  DefaultRoles default_roles;
  NameMap<ExpressionFunction> expression_functions;
  SpamTags spam_tags;
};

// Compiles one rule text; `file` ("v016_to_v1.toml", "normalize_016x.toml")
// names it in every error.
std::expected<RuleSet, Error> compile_rule_file(std::string_view file, std::string_view text);

}  // namespace mapping
