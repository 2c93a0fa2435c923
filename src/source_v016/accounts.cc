// The account listing and the counters of one account.
//
//   change counter      'n'  account:u32be
//   collection counter  'n'  account:u32be collection:u8
//   mailbox             'p'  account:u32be 01 32 mailbox:u32be
//   mailbox counter     'n'  account:u32be 01 54 mailbox:u32be
//   account object      'd'  00 00 id:u64be
#include <algorithm>
#include <limits>
#include <set>

#include "platform/codec/fixed.h"
#include "adapter_v016/object_field.h"
#include "adapter_v016/store_error.h"
#include "v016/store/key_reader.h"
#include "v016/store/registry/decode.h"
#include "source_v016/change_counters.h"
#include "source_v016/scan_callbacks.h"
#include "source_v016/source_v016.h"
#include "source_v016/store_access.h"

namespace source_v016 {
namespace {

using v016::store::ByteView;
using v016::store::Bytes;
using v016::store::IterateParams;
using v016::store::RegistryClass;
using v016::store::Result;
using v016::store::ValueClass;
using v016::store::ValueKey;

constexpr uint8_t kMailboxCollection = 1;
constexpr uint8_t kCounterField = 84;

}  // namespace

model::Result<std::vector<model::AccountEntry>> SourceV016::accounts() {
  const v016::store::Store store = current_store();

  auto listed = account_change_counters(store);
  if (!listed) return std::unexpected(std::move(listed.error()));
  auto& counters = *listed;

  // The accounts: Account objects whose id fits in 32 bits; keys only.
  std::set<uint32_t> ids;
  const IterateParams account_scan =
      IterateParams::range(ValueKey{0, 0, 0, RegistryClass::Object{0, 0}},
                           ValueKey{0, 0, 0, RegistryClass::Object{0, std::numeric_limits<uint64_t>::max()}})
          .keys_only();
  auto scanned = store.iterate(account_scan, [&](ByteView key, ByteView) -> Result<bool> {
    if (key.size() == 10 && key[2] == 0 && key[3] == 0 && key[4] == 0 && key[5] == 0) {
      ids.insert(platform::codec::decode_fixed_be<uint32_t>(key.data() + 6));
    }
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));

  std::stable_sort(counters.begin(), counters.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<model::AccountEntry> out;
  out.reserve(ids.size());
  for (uint32_t id : ids) {
    auto it = std::lower_bound(counters.begin(), counters.end(), id,
                               [](const auto& entry, uint32_t v) { return entry.first < v; });
    const uint64_t counter = it != counters.end() && it->first == id ? it->second : 0;
    out.push_back(model::AccountEntry{counter, id});
  }
  return out;
}

model::Result<model::AccountCounters> SourceV016::account_counters(uint32_t account_id) {
  const v016::store::Store store = current_store();
  model::AccountCounters out;

  auto change = account_change_counter(store, account_id);
  if (!change) return std::unexpected(std::move(change.error()));
  out.change_counter = *change;

  for (uint8_t c = 0; c < model::COLLECTION_COUNT; ++c) {
    auto v = store.get_counter(ValueKey{account_id, c, 0, ValueClass::CollectionCounter{}});
    if (!v) return std::unexpected(adapter_v016::into_model_error(std::move(v.error())));
    if (*v >= 1 && *v <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
      out.collection_counters[c] = static_cast<uint32_t>(*v);
    }
  }

  std::vector<uint32_t> mailboxes;
  const IterateParams scan =
      IterateParams::range(
          ValueKey{account_id, kMailboxCollection, 0, ValueClass::Property{adapter_v016::kObjectField}},
          ValueKey{account_id, kMailboxCollection, std::numeric_limits<uint32_t>::max(), ValueClass::Property{adapter_v016::kObjectField}})
          .keys_only();
  auto scanned = store.iterate(scan, [&](ByteView key, ByteView) -> Result<bool> {
    // A key shorter than 4 bytes is the key reader's data corruption.
    auto id = v016::store::deserialize_be_u32(key, key.size() >= 4 ? key.size() - 4 : key.size());
    if (!id) return std::unexpected(std::move(id.error()));
    mailboxes.push_back(*id);
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));

  for (uint32_t m : mailboxes) {
    auto v = store.get_counter(ValueKey{account_id, kMailboxCollection, m, ValueClass::Property{kCounterField}});
    if (!v) return std::unexpected(adapter_v016::into_model_error(std::move(v.error())));
    const uint32_t counter =
        *v < 0 || *v > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()) ? 0 : static_cast<uint32_t>(*v);
    out.id_counters.emplace_back(m, counter);
  }
  return out;
}

model::Result<RegistryListing> list_registry_objects(std::optional<uint64_t> after, const v016::store::Store& store,
                                                     const std::string& kind_name, uint64_t limit) {
  const auto kind = v016::registry::ObjectType::parse(v016::registry::strip_kind_prefix(kind_name));
  if (!kind) return std::unexpected(model::Error::fatal("unknown v0.16 registry object " + kind_name));
  RegistryListing out;
  constexpr uint64_t kLast = std::numeric_limits<uint64_t>::max();
  if (after == kLast) return out;

  RegistryPage page(kind_name, limit);
  const ValueKey end{0, 0, 0, RegistryClass::Object{kind->id(), kLast}};
  ValueKey begin{0, 0, 0, RegistryClass::Object{kind->id(), after ? *after + 1 : 0}};
  for (;;) {
    const std::size_t wanted = page.limit - page.objects.size();
    const uint64_t keys_before = page.key_count;
    page.last_id.reset();
    auto scanned = store.iterate(IterateParams::range(begin, end).with_limit(wanted), registry_object_closure(page));
    if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
    // A scan that met its limit may have stopped short of the kind's end:
    // go on after the last row it saw, record or not (a batch of malformed
    // keys must not end the listing of a kind).
    const bool full_scan = page.key_count - keys_before == wanted;
    if (!full_scan || page.objects.size() >= page.limit || page.last_id == kLast) break;
    Bytes next = page.last_key;
    next.push_back(0);
    begin = ValueKey{0, 0, 0, ValueClass::Any{end.subspace(), std::move(next)}};
  }

  auto ref = [&](uint64_t id) {
    return model::RegistryRef{kind_name, id == v016::store::registry::SINGLETON_ID ? std::nullopt
                                                                                 : std::optional<uint64_t>(id)};
  };
  for (auto& [id, object] : page.objects) out.objects.emplace_back(ref(id), std::move(object).to_value().to_json());
  for (const auto& f : page.failures) out.undecodable.push_back(model::RegistryRef{f.kind, f.id});
  return out;
}

}  // namespace source_v016
