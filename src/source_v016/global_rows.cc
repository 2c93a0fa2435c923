#include "source_v016/global_rows.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "adapter_v016/store_error.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "source_v016/scan_callbacks.h"
#include "source_v016/source_v016.h"
#include "source_v016/store_access.h"

namespace source_v016 {
namespace {

using v016::store::ByteView;
using v016::store::Bytes;
using v016::store::IterateParams;
using v016::store::Result;
using v016::store::ValueClass;
using v016::store::ValueKey;

constexpr uint64_t kLastId = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kSpanWindow = 0x2932E0000000;
constexpr uint64_t kMetricWindow = 0x124F8000000;

model::Error invalid_cursor() { return model::Error::fatal("invalid global cursor"); }

// The key of `id` behind `prefix_len` zero bytes.
ValueKey id_key(uint8_t subspace, std::size_t prefix_len, uint64_t id) {
  Bytes key(prefix_len, 0);
  platform::codec::put_u64_be(key, id);
  return ValueKey{0, 0, 0, ValueClass::Any{subspace, std::move(key)}};
}

// Up to `budget` rows of ids from `first` on, appended to `rows`.
// REQUIRES: budget > rows.size().
model::Result<void> collect(const v016::store::Store& store, uint8_t subspace, std::size_t prefix_len,
                            uint64_t first, std::size_t budget, std::vector<GlobalRow>& rows) {
  const std::size_t key_size = prefix_len + 8;
  const ValueKey end = id_key(subspace, prefix_len, kLastId);
  ValueKey begin = id_key(subspace, prefix_len, first);
  for (;;) {
    const std::size_t limit = budget - rows.size();
    std::size_t visited = 0;
    Bytes last_key;
    auto scanned = store.iterate(IterateParams::range(begin, end).with_limit(limit),
                                 [&](ByteView key, ByteView value) -> Result<bool> {
                                   ++visited;
                                   last_key.assign(key.begin(), key.end());
                                   if (key.size() == key_size) {
                                     rows.emplace_back(platform::codec::decode_fixed_be<uint64_t>(key.data() + prefix_len),
                                                       Bytes(value.begin(), value.end()));
                                   }
                                   return rows.size() < budget;
                                 });
    if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
    if (rows.size() >= budget || visited < limit) return {};
    // The limit was met by rows that were skipped: go on after them.
    last_key.push_back(0);
    begin = ValueKey{0, 0, 0, ValueClass::Any{subspace, std::move(last_key)}};
  }
}

model::Result<GlobalRows> id_rows(const v016::store::Store& store, uint8_t subspace, std::size_t prefix_len,
                                  const std::optional<Bytes>& cursor, uint64_t page_size) {
  const std::size_t budget = static_cast<std::size_t>(std::max<uint64_t>(page_size, 1));
  uint64_t first = 0;
  if (cursor) {
    if (cursor->size() != 8) return std::unexpected(invalid_cursor());
    const uint64_t after = platform::codec::decode_fixed_be<uint64_t>(cursor->data());
    if (after == kLastId) return GlobalRows{};
    first = after + 1;
  }
  GlobalRows out;
  out.rows.reserve(std::min(budget, kPageReserveCap));
  TW_CHECK(collect(store, subspace, prefix_len, first, budget, out.rows));
  if (!out.rows.empty() && out.rows.size() == budget) {
    out.next.emplace();
    platform::codec::put_u64_be(*out.next, out.rows.back().first);
  }
  return out;
}

}  // namespace

model::Result<GlobalRows> queued_message_rows(const v016::store::Store& store, const std::optional<Bytes>& cursor,
                                              uint64_t page_size) {
  return id_rows(store, 'e', 0, cursor, page_size);
}

model::Result<GlobalRows> task_rows(const v016::store::Store& store, const std::optional<Bytes>& cursor,
                                    uint64_t page_size) {
  return id_rows(store, 'f', 8, cursor, page_size);
}

namespace {

// The model's cursor of a two-part listing; a malformed one is the fatal
// "invalid global cursor".
model::Result<model::GlobalCursor> decode_cursor(const std::optional<Bytes>& cursor) {
  if (!cursor) return model::GlobalCursor{};
  return model::GlobalCursor::decode(std::span<const uint8_t>(*cursor));
}

}  // namespace

model::Result<TelemetryRows> telemetry_rows(const v016::store::Store& spans, const v016::store::Store& metrics,
                                            const std::optional<Bytes>& cursor, uint64_t page_size) {
  const std::size_t budget = static_cast<std::size_t>(std::max<uint64_t>(page_size, 1));
  TW_TRY(model::GlobalCursor position, decode_cursor(cursor));
  TelemetryRows out;
  for (uint8_t s = position.stage; s <= 1; ++s) {
    std::optional<uint64_t>& at = s == 0 ? position.first : position.second;
    if (at == kLastId) continue;
    const std::size_t taken = out.spans.size() + out.metrics.size();
    std::vector<GlobalRow>& rows = s == 0 ? out.spans : out.metrics;
    const std::size_t before = rows.size();
    const std::size_t room = budget - taken;
    TW_CHECK(collect(s == 0 ? spans : metrics, s == 0 ? 'o' : 'x', 0, at ? *at + 1 : 0, before + room, rows));
    if (rows.size() > before) at = rows.back().first;
    if (rows.size() - before == room) {
      position.stage = s;
      out.next = position.encode();
      return out;
    }
  }
  auto moved = [](std::optional<uint64_t> p, uint64_t window) -> std::optional<uint64_t> {
    if (!p || *p < window) return std::nullopt;
    return *p - window;
  };
  out.resume =
      model::GlobalCursor{0, moved(position.first, kSpanWindow), moved(position.second, kMetricWindow)}.encode();
  return out;
}

}  // namespace source_v016

namespace source_v016 {

model::Result<ReportRows> pending_report_rows(const v016::store::Store& store, const std::optional<Bytes>& cursor,
                                              uint64_t page_size) {
  static constexpr const char* kKinds[] = {"DmarcInternalReport", "TlsInternalReport"};
  const std::size_t limit = static_cast<std::size_t>(std::max<uint64_t>(page_size, 1));
  TW_TRY(model::GlobalCursor position, decode_cursor(cursor));
  ReportRows out;
  for (uint8_t part = position.stage; part <= 1; ++part) {
    std::optional<uint64_t>& at = part == 0 ? position.first : position.second;
    if (at == std::numeric_limits<uint64_t>::max()) continue;
    const std::size_t room = limit - out.records.size();
    auto listing = list_registry_objects(at, store, kKinds[part], room);
    if (!listing) return std::unexpected(std::move(listing.error()));
    for (const auto& ref : listing->undecodable) {
      model::ReportItem item;
      item.message = fmt::format("undecodable v0.16 {}, not migrated", kKinds[part]);
      item.object = model::ReportObject::named(ref.kind, ref.id);
      item.severity = model::Severity::Warning;
      item.category = model::ReportCategory::Skipped;
      out.items.push_back(std::move(item));
    }
    if (!listing->objects.empty() && listing->objects.back().first.id) at = listing->objects.back().first.id;
    for (auto& [ref, json] : listing->objects) {
      if (ref.id) out.records.push_back(model::ReportRecord{std::move(json), *ref.id, part});
    }
    if (listing->objects.size() == room) {
      position.stage = part;
      out.next = position.encode();
      return out;
    }
  }
  out.resume = model::GlobalCursor{0, position.first, position.second}.encode();
  return out;
}

}  // namespace source_v016
