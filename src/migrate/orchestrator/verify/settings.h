// The settings verification: the source's settings objects, converted for
// the target as the settings copy converts them, against the target's
// settings objects, object by object, keyed by (kind name, id). Differences
// that a known cause explains (a file-backed certificate the server deletes
// or refreshes, an object earlier runs reported missing) are listed but not
// counted. Also the check that the target's external reports can be found
// through their index entries, and that the blobs the target's archived
// items and spam training samples name exist.
//
// Items come in this order: index entries, invalid converted objects (by
// key), comparison items (by key), dropped objects (conversion order),
// leftovers (by key), blob items.
#pragma once

#include <compare>
#include <functional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "migrate/orchestrator/verify/context.h"

namespace migrate::orchestrator::verify {

// Ordered by name (bytewise), then id (absent first).
struct ObjectKey {
  std::string name;
  std::optional<uint64_t> id;
  friend auto operator<=>(const ObjectKey&, const ObjectKey&) = default;
  friend bool operator==(const ObjectKey&, const ObjectKey&) = default;
};

struct KeyedValue {
  ObjectKey key;
  platform::json::Json value;
};

// What the conversion of the source's settings hands the verification.
struct ConvertedSettings {
  // The converted objects, then the further objects; a later equal key
  // replaces an earlier one.
  std::vector<KeyedValue> converted;
  // Alternative forms the settings copy may have stored instead.
  std::vector<KeyedValue> fallback_forms;
  // Source objects the conversion does not carry into the target.
  std::vector<ObjectKey> dropped;
};

// The conversion side of the verification, given by the settings mapping
// engine of the pass.
struct SettingsRules {
  // The conversion over the working category set; a failure is the display
  // text of the conversion error.
  std::function<std::expected<ConvertedSettings, std::string>(const std::vector<model::RegistryObject>&,
                                                              model::CategorySet)>
      convert;
  // The built-in spam tags the source lacks, as objects.
  std::function<std::vector<KeyedValue>(const std::vector<model::RegistryObject>&)> default_spam_tags;
  // The target's name of a source object name.
  std::function<std::string(std::string_view)> target_object_name;
  // The canonical form of a converted object in the target's registry, or
  // the reason there is none. Without one, values compare as they are.
  std::function<std::expected<platform::json::Json, std::string>(const ObjectKey&, const platform::json::Json&)>
      canonicalize;
  // The hash of the blob a target object names (archived items and spam
  // training samples). Without one, no object names a blob.
  std::function<std::optional<model::BlobHash>(const model::RegistryObject&)> blob_reference;
};

// What the state database and earlier report rows give the verification.
struct SettingsInputs {
  // Keys earlier report rows explain as missing.
  std::set<ObjectKey> explained_missing;
  // The object names the settings copy recorded.
  std::vector<std::string> object_names;
  // Keys the settings copy may have stored in a fallback form.
  std::set<ObjectKey> fallback_keys;
};

struct SettingsFindings {
  std::vector<model::ReportItem> items;
  uint64_t unexplained = 0;
};

// A Certificate (an "x:" prefix ignored) whose "certificate" or "privateKey"
// member is an object with "@type" "File".
bool is_file_backed_certificate(std::string_view name, const platform::json::Json& value);

std::expected<SettingsFindings, RunError> verify_settings(VerifyShared& shared, const SettingsRules& rules,
                                                          const SettingsInputs& inputs, std::stop_token st = {});

}  // namespace migrate::orchestrator::verify
