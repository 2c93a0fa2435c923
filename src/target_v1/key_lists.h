// Version 1 store keys of many records at once: the registry keys of
// settings objects named by kind name or kind, the keys of the internal
// reports and queued tasks a global-data copy touches. One entry per
// qualifying input element, in input order; the others are skipped.
//
//   registry object   kind:2be id:8be                      10 bytes, subspace of the kind
//   task queue        00 task_id:8be                        9 bytes, 'f'
//
// DataStore never yields a key: it lives only in the local registry file.
// An element without id names the singleton id 20080258862541.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "v1/registry/object_type.h"
#include "v1/store/value_class.h"

namespace target_v1::key_lists {

struct KeyEntry {
  uint8_t subspace = 0;
  v1::store::Bytes key;
  v1::store::ValueClass value_class;
  friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

// A global record: kind tag 1 an internal report (flag 0 DMARC, else TLS),
// kind tag 2 a queued task.
struct GlobalRecordRef {
  uint8_t kind_tag = 0;
  uint8_t flag = 0;
  uint64_t id = 0;
};

struct NamedObjectRef {
  std::optional<uint64_t> id;
  std::string name;  // a kind name, optionally prefixed "x:"
};

std::vector<KeyEntry> task_keys(const std::vector<GlobalRecordRef>& records);
std::vector<KeyEntry> internal_report_keys(const std::vector<GlobalRecordRef>& records);
std::vector<KeyEntry> registry_keys_by_name(const std::vector<NamedObjectRef>& refs);
std::vector<KeyEntry> registry_keys(const std::vector<std::pair<std::optional<uint64_t>, v1::registry::ObjectType>>& refs);

}  // namespace target_v1::key_lists
