// The loaded settings mapping engine: the three compiled schemas, the rule
// sets of both directions, the normalisation rules and the question
// catalogue. load_engine builds it from the six built-in texts (passed as
// bytes; nothing is read from disk) and returns the complete engine or the
// first error met. Once built it is never changed, so any number of threads
// may read it at once.
//
// Loading cross-checks the forward rule text against the schemas (object
// names, renamed and moved properties, permissions, enumeration values),
// derives the rules of the reverse direction (version 1 back to 0.16) and
// collects the 0.16 singletons whose defaults are pinned.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/catalogue.h"
#include "mapping/compiled_schema.h"
#include "mapping/engine.h"
#include "mapping/error.h"
#include "mapping/rule_set.h"

namespace mapping {

// The names under which the six loaded texts appear in errors.
inline constexpr std::string_view kSchemaV016File = "schema/v0.16.27.json.gz";
inline constexpr std::string_view kSchemaV1File = "schema/v1.json.gz";
inline constexpr std::string_view kSchemaV1OssFile = "schema/v1_oss.json.gz";
inline constexpr std::string_view kRuleFile = "v016_to_v1.toml";
inline constexpr std::string_view kNormalisationFile = "normalize_016x.toml";

class LoadedEngine final : public Engine {
 public:
  const CompiledSchema& source_schema() const { return source_schema_; }
  const CompiledSchema& target_schema() const { return target_schema_; }
  const CompiledSchema& target_schema_oss() const { return target_schema_oss_; }
  const RuleSet& forward_rules() const { return forward_rules_; }
  const RuleSet& reverse_rules() const { return reverse_rules_; }
  const RuleSet& normalize_rules() const { return normalize_rules_; }
  const Catalogue& catalogue() const { return catalogue_; }
  // Version 0.16 singleton kinds whose defaults are pinned, ascending.
  const std::vector<std::string>& pinned_singletons() const { return pinned_singletons_; }

  // The kind name on the other side: `name` with the prefix "x:" (added when
  // missing), replaced by the new name of its object rule in the direction.
  std::string map_object_name(bool reverse, std::string_view name) const;

  // The object rule stored under exactly `name` in `rules`, or none.
  static const ObjectRule* object_rule(const RuleSet& rules, std::string_view name);

 private:
  friend std::expected<std::shared_ptr<LoadedEngine>, Error> load_engine(
      std::span<const uint8_t>, std::span<const uint8_t>, std::span<const uint8_t>, std::span<const uint8_t>,
      std::span<const uint8_t>, std::span<const uint8_t>);
  LoadedEngine() = default;

  CompiledSchema source_schema_;
  CompiledSchema target_schema_;
  CompiledSchema target_schema_oss_;
  RuleSet forward_rules_;
  RuleSet reverse_rules_;
  RuleSet normalize_rules_;
  Catalogue catalogue_;
  std::vector<std::string> pinned_singletons_;
};

// Builds the engine from the compressed version 0.16.27, version 1 and
// version 1 open-source schemas, the rule text, the normalisation rules and
// the question catalogue, in this order.
std::expected<std::shared_ptr<LoadedEngine>, Error> load_engine(
    std::span<const uint8_t> schema_v016, std::span<const uint8_t> schema_v1, std::span<const uint8_t> schema_v1_oss,
    std::span<const uint8_t> rule_text, std::span<const uint8_t> normalisation_text,
    std::span<const uint8_t> catalogue_text);

// The first disagreement of forward rules with the schemas, as a Rule error
// of the rule text.
std::expected<void, Error> check_rules_against_schemas(const RuleSet& rules, const CompiledSchema& source,
                                                       const CompiledSchema& target);

// True when a transform also runs from version 1 back to version 0.16.
bool is_two_way(Transform t);

// The rule set of the reverse direction derived from the forward rules;
// `source` (version 0.16) decides which enumeration values need a way back.
RuleSet derive_reverse_rules(const RuleSet& forward, const CompiledSchema& source);

// The 0.16 singleton kinds with a single schema whose defaults entry pins at
// least one property (or all of them), ascending by bytes.
std::vector<std::string> collect_pinned_singletons(const CompiledSchema& source, const RuleSet& forward);

}  // namespace mapping
