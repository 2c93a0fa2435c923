// The listing of every registry object: a probe of each kind, then the
// pages of each kind found.
//
//   registry key := kind:u16be id:u64be   (10 bytes; rows with keys of any
//                   other length in a kind's range are no records)
//
// The probe reads keys in batches of 64 and goes on after a batch that held
// no record, so malformed rows in front of a kind's records cannot hide the
// kind; it stops at the first record or at the end of the kind's range.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "source_v016/source_v016.h"
#include "adapter_v016/store_error.h"
#include "source_v016/store_access.h"
#include "v016/store/registry/registry.h"

namespace source_v016 {
namespace {

using v016::store::ByteView;
using v016::store::Bytes;
using v016::store::IterateParams;
using v016::store::RegistryClass;
using v016::store::Result;
using v016::store::ValueClass;
using v016::store::ValueKey;

constexpr uint64_t kLastId = std::numeric_limits<uint64_t>::max();

bool ref_less(const model::RegistryRef& a, const model::RegistryRef& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  return a.id < b.id;  // no id before any id
}

}  // namespace

model::Result<bool> probe_registry_kind(const v016::store::Store& store, uint16_t kind) {
  const ValueKey end{0, 0, 0, RegistryClass::Object{kind, kLastId}};
  const uint8_t subspace = end.subspace();
  ValueKey begin{0, 0, 0, RegistryClass::Object{kind, 0}};
  for (;;) {
    bool found = false;
    std::size_t rows = 0;
    Bytes last_key;
    const IterateParams scan =
        IterateParams::range(begin, end).keys_only().with_limit(kProbeBatch);
    auto scanned = store.iterate(scan, [&](ByteView key, ByteView) -> Result<bool> {
      ++rows;
      found = key.size() == 10;
      if (!found) last_key.assign(key.begin(), key.end());
      return !found;
    });
    if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
    if (found || rows < kProbeBatch) return found;
    // The smallest key above the last one seen.
    last_key.push_back(0);
    begin = ValueKey{0, 0, 0, ValueClass::Any{subspace, std::move(last_key)}};
  }
}

model::Result<RegistryListing> list_every_registry_object(const v016::store::Store& store, uint64_t page_size) {
  std::vector<std::string> kinds;
  for (uint16_t id = 0; id < v016::registry::ObjectType::count(); ++id) {
    const auto kind = v016::registry::ObjectType::from_id(id);
    if (!kind) continue;
    auto found = probe_registry_kind(store, id);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found) kinds.emplace_back(kind->as_str());
  }

  RegistryListing out;
  for (const std::string& kind : kinds) {
    std::optional<uint64_t> cursor;
    for (;;) {
      auto page = list_registry_objects(cursor, store, kind, page_size);
      if (!page) return std::unexpected(std::move(page.error()));
      out.undecodable.insert(out.undecodable.end(), page->undecodable.begin(), page->undecodable.end());
      if (page->objects.empty()) break;
      const std::optional<uint64_t> last = page->objects.back().first.id;
      if (last && cursor && *last <= *cursor) {
        return std::unexpected(
            model::Error::fatal(fmt::format("source registry page for {} did not advance past id {}", kind, *last)));
      }
      std::move(page->objects.begin(), page->objects.end(), std::back_inserter(out.objects));
      if (!last) break;
      cursor = last;
    }
  }
  std::sort(out.undecodable.begin(), out.undecodable.end(), ref_less);
  out.undecodable.erase(std::unique(out.undecodable.begin(), out.undecodable.end()), out.undecodable.end());
  return out;
}

model::Result<std::vector<model::RegistryObject>> SourceV016::registry_objects(uint64_t page_size) {
  auto listing = list_every_registry_object(current_store(), page_size);
  if (!listing) return std::unexpected(std::move(listing.error()));
  std::vector<model::RegistryObject> out;
  out.reserve(listing->objects.size());
  for (auto& [ref, json] : listing->objects) out.push_back(model::RegistryObject{ref.kind, ref.id, std::move(json)});
  return out;
}

model::Result<std::vector<std::string>> SourceV016::registry_kinds() {
  const v016::store::Store store = current_store();
  std::vector<std::string> kinds;
  for (uint16_t id = 0; id < v016::registry::ObjectType::count(); ++id) {
    const auto kind = v016::registry::ObjectType::from_id(id);
    if (!kind) continue;
    auto found = probe_registry_kind(store, id);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found) kinds.emplace_back(kind->as_str());
  }
  return kinds;
}

model::Result<model::RegistryListing> SourceV016::registry_page(const std::string& kind, std::optional<uint64_t> after,
                                                                uint64_t page_size) {
  auto page = list_registry_objects(after, current_store(), kind, page_size);
  if (!page) return std::unexpected(std::move(page.error()));
  model::RegistryListing out;
  out.objects.reserve(page->objects.size());
  for (auto& [ref, json] : page->objects) out.objects.push_back(model::RegistryObject{ref.kind, ref.id, std::move(json)});
  out.unreadable = std::move(page->undecodable);
  return out;
}

model::Result<std::vector<model::RegistryCounter>> SourceV016::registry_id_counters() {
  // The flag of the kinds whose ids come from a counter.
  constexpr uint8_t kCounterIds = 0x02;
  const v016::store::Store store = current_store();
  std::vector<model::RegistryCounter> out;
  for (uint16_t id = 0; id < v016::registry::ObjectType::count(); ++id) {
    const auto kind = v016::registry::ObjectType::from_id(id);
    if (!kind || (kind->flags() & kCounterIds) == 0) continue;
    const ValueKey key{0, 0, 0, ValueClass(RegistryClass(RegistryClass::IdCounter{id}))};
    auto value = store.get_counter(key);
    if (!value) return std::unexpected(adapter_v016::into_model_error(std::move(value.error())));
    if (*value > 0) out.push_back({std::string(kind->as_str()), static_cast<uint64_t>(*value)});
  }
  return out;
}

}  // namespace source_v016
