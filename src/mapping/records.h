// The records of one settings conversion: the operator's answers, the
// context of a conversion (direction, schemas, rules, edition), the input and
// output objects, the per-object state the steps share, and the three
// operations by which a step asks a question, records that a question
// applies, or reports a dropped value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "mapping/compiled_schema.h"
#include "mapping/field.h"
#include "mapping/issue.h"
#include "mapping/object_id.h"
#include "mapping/path.h"
#include "mapping/prompt_id.h"
#include "mapping/rule_set.h"
#include "platform/json/json.h"

namespace mapping {

class LoadedEngine;
class Catalogue;

// The operator's answers in memory: global answers by question, instance
// answers by question, kind and identifier; each a table of field values.
struct Answers {
  std::map<PromptId, FieldAnswers> global;
  std::map<std::tuple<PromptId, std::string, ObjectId>, FieldAnswers> instance;

  // The global answer (no object) or the instance answer of `object`; none
  // when no answer is on file.
  const FieldAnswers* lookup(PromptId prompt, const ObjectRef* object = nullptr) const;
};

enum class Edition : uint8_t { enterprise = 0, oss = 1 };

// The caller's options of a conversion, stored unchanged in its context.
struct ConvertOptions {
  Edition default_edition = Edition::enterprise;
  bool external_blob_store = false;
  bool skip_global_questions = false;
  bool skip_normalisation = false;
  bool skip_singleton_completion = false;
};

// The context of one conversion; the conversion only reads it. The caller
// fills `owner_accounts` (the numeric ids of the source's "x:Account" objects).
struct ConvertContext {
  const LoadedEngine* engine = nullptr;
  const Answers* answers = nullptr;
  const RuleSet* rules = nullptr;
  const CompiledSchema* source_schema = nullptr;
  const CompiledSchema* target_schema = nullptr;
  const CompiledSchema* reference_schema = nullptr;
  bool reverse = false;
  ConvertOptions options;
  Edition edition = Edition::enterprise;
  std::set<uint64_t> owner_accounts;
};

struct SourceObject {
  ObjectId id;
  std::string kind;
  platform::json::Json value;
};

struct ConvertedObject {
  ObjectId source_id;
  std::string source_kind;
  ObjectId target_id;
  std::string target_kind;
  platform::json::Json value;
  bool operator==(const ConvertedObject&) const = default;
};

struct DroppedObject {
  ObjectId id;
  std::string kind;
  bool operator==(const DroppedObject&) const = default;
};

// The second write of an object first written without some references:
// `update` holds the full converted value of each property left out.
struct DeferredUpdate {
  ObjectId source_id;
  std::string source_kind;
  ObjectId target_id;
  std::string target_kind;
  platform::json::Json update;
  bool operator==(const DeferredUpdate&) const = default;
};

using PromptContext = std::vector<std::pair<std::string, std::string>>;

// A question that applies to the conversion: global (no object) or asked
// for one object; whether an answer is on file; the catalogue defaults and
// the effective fields (the defaults with the answered fields laid over).
struct PromptRequest {
  PromptId prompt{};
  std::optional<ObjectRef> object;
  bool answered = false;
  FieldAnswers defaults;
  FieldAnswers fields;
  PromptContext context;
  bool operator==(const PromptRequest&) const = default;
};

struct Outcome {
  std::vector<ConvertedObject> objects;
  std::vector<DeferredUpdate> deferred;
  std::vector<DroppedObject> dropped;
  std::vector<Issue> issues;
  std::vector<PromptRequest> prompts;
  bool abort = false;
};

// Facts about the whole source gathered before any object is converted.
struct ConversionFacts {
  std::optional<bool> email_encrypt_on_append;
  std::set<ObjectId> certificate_keys_for_encryption;
  uint64_t encryption_at_rest_count = 0;
  std::optional<ObjectRef> first_encrypt_on_append;
  std::vector<std::pair<ObjectId, uint8_t>> default_roles;  // bit 0 user, 1 group, 2 tenant, 3 admin
  std::optional<std::string> coordinator_type;
};

// A value moved into another singleton's property.
struct PendingMove {
  ObjectRef source;
  std::string schema;
  std::string property;
  platform::json::Json value;
};

// The state of converting one object, set up afresh for each object.
struct ConversionState {
  const ConvertContext* context = nullptr;
  Path path;
  std::vector<Issue>* issues = nullptr;
  std::vector<PromptRequest>* prompts = nullptr;
  ObjectRef object;
  const ConversionFacts* facts = nullptr;
  const std::vector<std::string>* variables = nullptr;  // the parameters of the rule being applied
  std::vector<PendingMove> moves;
  bool expression_dropped = false;
  bool stop = false;
  std::optional<FieldAnswers> changed_defaults;
};

// Appends `request` unless one with the same question and object is present.
void push_prompt_request(std::vector<PromptRequest>& requests, PromptRequest request);

// The effective fields of a question: `defaults` with the answer on file laid
// over them; records the request.
FieldAnswers ask_prompt(const Answers& answers, std::vector<PromptRequest>& requests, PromptId prompt,
                        const std::optional<ObjectRef>& object, const FieldAnswers& defaults,
                        PromptContext context = {});

// Reports a dropped value of the state's object at its path (joined with
// `property` when given); the old value shows with its secrets hidden.
void report_drop(ConversionState& state, std::optional<std::string_view> property, DropReason reason,
                 const std::optional<platform::json::Json>& old_value, const PropertyDef* definition);

// The context of one conversion in a direction: forward, the edition comes
// from the global answer "edition" ("oss" or "enterprise"), else the
// default; reverse, no answer is read.
ConvertContext target_edition(const LoadedEngine& engine, bool reverse, const Answers& answers,
                              const ConvertOptions& options);

}  // namespace mapping

namespace mapping {

// Pairs each deferred update with the first converted object of the same
// target kind and identifier, keeping only the update's properties that the
// object's value still holds (none when the value is not an object). Updates
// without such an object are left out.
std::vector<DeferredUpdate> match_deferred_updates(const std::vector<DeferredUpdate>& updates,
                                                   const std::vector<ConvertedObject>& objects);

}  // namespace mapping
