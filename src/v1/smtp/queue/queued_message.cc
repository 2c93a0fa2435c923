#include "v1/smtp/queue/queued_message.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "generic/store/archive_validator.h"
#include "platform/codec/fixed.h"
#include "v1/store/store_error.h"

namespace v1::smtp::queue {

bool operator==(const RecipientStatus& a, const RecipientStatus& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case RecipientStatus::Kind::Scheduled:
      return true;
    case RecipientStatus::Kind::Completed:
      return a.response == b.response;
    default:
      return a.error == b.error;
  }
}

std::array<uint8_t, 17> QuotaEntry::counter_key() const {
  std::array<uint8_t, 17> out{};
  out[0] = kind == Kind::Size ? 9 : 8;
  for (std::size_t i = 0; i < 16; ++i) out[1 + i] = key[15 - i];
  return out;
}

std::array<uint8_t, 32> QuotaEntry::blob_hash() const {
  std::array<uint8_t, 32> out{};
  std::copy_n(blob.begin(), 32, out.begin());
  return out;
}

uint64_t QuotaEntry::blob_size() const { return platform::codec::decode_fixed_le<uint64_t>(blob.data() + 32); }

std::vector<RecipientDue> QueuedMessage::recipient_dues() const {
  std::vector<RecipientDue> out;
  out.reserve(recipients.size());
  for (const auto& r : recipients) {
    RecipientDue due;
    due.status = static_cast<uint8_t>(r.status.kind);
    due.retry_due = r.retry_due;
    due.notify_due = r.notify_due;
    if (!r.expires.attempts) due.expires_ttl = r.expires.value;
    due.queue_name = r.queue_name;
    out.push_back(due);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

class ArchiveWriter {
 public:
  std::vector<uint8_t> out;

  std::size_t pos() const { return out.size(); }
  std::size_t bytes(std::span<const uint8_t> b) {
    const std::size_t at = out.size();
    out.insert(out.end(), b.begin(), b.end());
    return at;
  }
  std::size_t text(std::string_view s) {
    return bytes(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  }
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) { platform::codec::put_fixed_le(out, v); }
  void u32(uint32_t v) { platform::codec::put_u32_le(out, v); }
  void u64(uint64_t v) { platform::codec::put_u64_le(out, v); }
  void zeros(std::size_t n) { out.insert(out.end(), n, 0); }
  std::expected<void, std::string> rel(std::size_t target) {
    const int64_t r = static_cast<int64_t>(target) - static_cast<int64_t>(out.size());
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
      return std::unexpected(std::string("archive offset out of range"));
    u32(static_cast<uint32_t>(static_cast<int32_t>(r)));
    return {};
  }
  // A string or list field: offset, then the length or count.
  std::expected<void, std::string> span(std::size_t target, std::size_t count) {
    if (count > std::numeric_limits<uint32_t>::max()) return std::unexpected(std::string("archive length out of range"));
    if (auto r = rel(target); !r) return r;
    u32(static_cast<uint32_t>(count));
    return {};
  }
};

// The out-of-line objects of one recipient, laid out before the recipient
// array.
struct RecipientPlace {
  std::size_t address = 0;
  std::size_t status = 0;
  std::size_t orcpt = 0;
};

std::expected<RecipientPlace, std::string> lay_recipient(ArchiveWriter& w, const QueuedRecipient& r) {
  RecipientPlace p;
  p.address = w.text(r.address);
  switch (r.status.kind) {
    case RecipientStatus::Kind::Scheduled:
      break;
    case RecipientStatus::Kind::Completed: {
      auto at = r.status.response.archive(w.out);
      if (!at) return std::unexpected(at.error());
      p.status = *at;
      break;
    }
    default: {
      auto at = r.status.error.archive(w.out);
      if (!at) return std::unexpected(at.error());
      p.status = *at;
    }
  }
  p.orcpt = w.text(r.orcpt.value_or(std::string()));
  return p;
}

std::expected<void, std::string> put_recipient(ArchiveWriter& w, const QueuedRecipient& r, const RecipientPlace& p) {
  if (auto e = w.span(p.address, r.address.size()); !e) return e;
  w.u64(r.retry_due);
  w.u32(r.retry_count);
  w.u64(r.notify_due);
  w.u32(r.notify_count);
  w.u8(r.expires.attempts ? 1 : 0);
  if (r.expires.attempts) {
    w.u32(static_cast<uint32_t>(r.expires.value));
    w.zeros(4);
  } else {
    w.u64(r.expires.value);
  }
  w.bytes(r.queue_name);
  w.u8(static_cast<uint8_t>(r.status.kind));
  if (r.status.kind == RecipientStatus::Kind::Scheduled) {
    w.zeros(4);
  } else if (auto e = w.rel(p.status); !e) {
    return e;
  }
  w.u64(r.flags);
  w.u8(r.orcpt ? 1 : 0);
  if (r.orcpt) return w.span(p.orcpt, r.orcpt->size());
  w.zeros(8);
  return {};
}

}  // namespace

std::expected<std::vector<uint8_t>, std::string> QueuedMessage::to_archive() const {
  ArchiveWriter w;
  const std::size_t return_path_at = w.text(return_path);

  std::vector<RecipientPlace> places;
  places.reserve(recipients.size());
  for (const auto& r : recipients) {
    auto p = lay_recipient(w, r);
    if (!p) return std::unexpected(p.error());
    places.push_back(*p);
  }
  const std::size_t recipients_at = w.pos();
  for (std::size_t i = 0; i < recipients.size(); ++i)
    if (auto e = put_recipient(w, recipients[i], places[i]); !e) return std::unexpected(e.error());

  const std::size_t env_id_at = w.text(env_id.value_or(std::string()));

  std::vector<std::size_t> quota_places(quota_entries.size(), 0);
  for (std::size_t i = 0; i < quota_entries.size(); ++i) {
    const auto& q = quota_entries[i];
    if (q.kind == QuotaEntry::Kind::Bytes) quota_places[i] = w.bytes(q.bytes);
    if (q.kind == QuotaEntry::Kind::Blob) quota_places[i] = w.bytes(q.blob);
    if (q.kind != QuotaEntry::Kind::Bytes && q.kind != QuotaEntry::Kind::Blob) quota_places[i] = w.pos();
  }
  const std::size_t quota_at = w.pos();
  for (std::size_t i = 0; i < quota_entries.size(); ++i) {
    const auto& q = quota_entries[i];
    const std::size_t start = w.pos();
    w.u8(static_cast<uint8_t>(q.kind));
    switch (q.kind) {
      case QuotaEntry::Kind::Size:
      case QuotaEntry::Kind::Count:
        w.bytes(q.key);
        w.u64(q.value);
        break;
      case QuotaEntry::Kind::Bytes:
        if (auto e = w.span(quota_places[i], q.bytes.size()); !e) return std::unexpected(e.error());
        w.u64(q.value);
        break;
      case QuotaEntry::Kind::Value:
        w.u32(static_cast<uint32_t>(q.value));
        break;
      case QuotaEntry::Kind::Blob:
        if (auto e = w.rel(quota_places[i]); !e) return std::unexpected(e.error());
        break;
    }
    w.zeros(start + kQuotaEntrySize - w.pos());
  }

  const std::size_t events_at = w.pos();
  for (uint32_t e : extra_events) w.u32(e);

  // The root record.
  w.u64(created);
  w.bytes(blob_hash);
  if (auto e = w.span(return_path_at, return_path.size()); !e) return std::unexpected(e.error());
  if (auto e = w.span(recipients_at, recipients.size()); !e) return std::unexpected(e.error());
  w.u8(received_from_ip.v6 ? 1 : 0);
  w.bytes(std::span(received_from_ip.bytes).first(received_from_ip.v6 ? 16 : 4));
  if (!received_from_ip.v6) w.zeros(12);
  w.u16(received_via_port);
  w.u64(flags);
  w.u8(env_id ? 1 : 0);
  if (env_id) {
    if (auto e = w.span(env_id_at, env_id->size()); !e) return std::unexpected(e.error());
  } else {
    w.zeros(8);
  }
  w.u16(static_cast<uint16_t>(priority));
  w.u64(size);
  if (auto e = w.span(quota_at, quota_entries.size()); !e) return std::unexpected(e.error());
  if (auto e = w.span(events_at, extra_events.size()); !e) return std::unexpected(e.error());
  return std::move(w.out);
}

// ---------------------------------------------------------------------------
// Checking

namespace {

using generic::store::ArchiveValidator;

void check_response(ArchiveValidator& v, std::size_t pos) {
  v.pointed(pos, 21, [&](std::size_t at) {
    v.boxed_text(at);
    v.boxed_text(at + 13);
  });
}

void check_delivery_error(ArchiveValidator& v, std::size_t pos) {
  v.pointed(pos, 17, [&](std::size_t at) {
    v.boxed_text(at);
    v.tag(at + 8, 9);
    if (!v.ok()) return;
    const uint8_t kind = v.u8(at + 8);
    if (kind == 1) {
      check_response(v, at + 9);
    } else if (kind != 6 && kind != 7) {
      v.boxed_text(at + 9);
    }
  });
}

void check_recipient(ArchiveValidator& v, std::size_t at) {
  v.boxed_text(at);
  v.tag(at + 32, 1);
  v.tag(at + 49, 3);
  if (v.ok()) {
    const uint8_t status = v.u8(at + 49);
    if (status == 1) check_response(v, at + 50);
    if (status == 2 || status == 3) check_delivery_error(v, at + 50);
  }
  if (v.optional(at + 62)) v.boxed_text(at + 63);
}

void check_quota_entry(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 4);
  if (!v.ok()) return;
  if (v.u8(at) == 2) v.byte_list(at + 1);
  if (v.u8(at) == 4) v.pointed(at + 1, 48, [](std::size_t) {});
}

}  // namespace

std::optional<std::string> check_message_archive(std::span<const uint8_t> payload) {
  ArchiveValidator v(payload);
  std::size_t root = 0;
  if (!v.root(kMessageRootSize, 1, root)) return fmt::format("the payload is shorter than {} bytes", kMessageRootSize);
  v.boxed_text(root + 40);
  if (!v.ok()) return std::string("invalid return path");
  std::size_t index = 0;
  v.list(root + 48, kRecipientSize, 1, [&](std::size_t at) {
    check_recipient(v, at);
    if (v.ok()) ++index;
  });
  if (!v.ok()) return fmt::format("invalid recipient {}", index);
  v.tag(root + 56, 1);
  if (!v.ok()) return std::string("invalid address tag");
  if (v.optional(root + 83)) v.boxed_text(root + 84);
  if (!v.ok()) return std::string("invalid envelope id");
  index = 0;
  v.list(root + 102, kQuotaEntrySize, 1, [&](std::size_t at) {
    check_quota_entry(v, at);
    if (v.ok()) ++index;
  });
  if (!v.ok()) return fmt::format("invalid quota entry {}", index);
  v.plain_list(root + 110, 4, 1);
  if (!v.ok()) return std::string("invalid event list");
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Reads of a payload that stop at its end: any read or pointed-to range
// outside the payload clears ok().
class BoundedReader {
 public:
  explicit BoundedReader(std::span<const uint8_t> p) : p_(p) {}
  bool ok() const { return ok_; }
  const char* failure() const { return failure_; }

  uint8_t u8(std::size_t pos) { return has(pos, 1) ? p_[pos] : 0; }
  uint16_t u16(std::size_t pos) {
    return has(pos, 2) ? platform::codec::decode_fixed_le<uint16_t>(p_.data() + pos) : 0;
  }
  uint32_t u32(std::size_t pos) {
    return has(pos, 4) ? platform::codec::decode_fixed_le<uint32_t>(p_.data() + pos) : 0;
  }
  uint64_t u64(std::size_t pos) {
    return has(pos, 8) ? platform::codec::decode_fixed_le<uint64_t>(p_.data() + pos) : 0;
  }
  template <std::size_t N>
  std::array<uint8_t, N> fixed(std::size_t pos) {
    std::array<uint8_t, N> out{};
    if (has(pos, N)) std::copy_n(p_.begin() + static_cast<std::ptrdiff_t>(pos), N, out.begin());
    return out;
  }
  // The position a relative pointer at `pos` leads to, with `n` bytes there.
  std::size_t target(std::size_t pos, uint64_t n) {
    if (!has(pos, 4)) return 0;
    const int64_t t = static_cast<int64_t>(pos) + static_cast<int32_t>(u32(pos));
    if (t < 0 || static_cast<uint64_t>(t) > p_.size() || p_.size() - static_cast<uint64_t>(t) < n) {
      fail("a pointer leaves the payload");
      return 0;
    }
    return static_cast<std::size_t>(t);
  }
  // (first element, count) of a list field of `stride`-byte elements.
  std::pair<std::size_t, std::size_t> list(std::size_t pos, std::size_t stride) {
    const uint32_t count = u32(pos + 4);
    return {target(pos, uint64_t{count} * stride), ok_ ? count : 0};
  }
  std::vector<uint8_t> byte_list(std::size_t pos) {
    auto [at, n] = list(pos, 1);
    if (!ok_) return {};
    return std::vector<uint8_t>(p_.begin() + static_cast<std::ptrdiff_t>(at),
                                p_.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  std::string text(std::size_t pos) {
    auto b = byte_list(pos);
    return std::string(b.begin(), b.end());
  }
  std::optional<std::string> optional_text(std::size_t pos) {
    switch (u8(pos)) {
      case 0:
        return std::nullopt;
      case 1:
        return text(pos + 1);
      default:
        fail("invalid option tag");
        return std::nullopt;
    }
  }
  void fail(const char* what) {
    if (ok_) failure_ = what;
    ok_ = false;
  }

 private:
  bool has(std::size_t pos, std::size_t n) {
    if (pos <= p_.size() && p_.size() - pos >= n) return true;
    fail("a field leaves the payload");
    return false;
  }
  std::span<const uint8_t> p_;
  bool ok_ = true;
  const char* failure_ = "";
};

Response read_response(BoundedReader& r, std::size_t pointer) {
  const std::size_t at = r.target(pointer, 21);
  Response out;
  if (!r.ok()) return out;
  out.first = r.text(at);
  out.code = r.u16(at + 8);
  out.enhanced = r.fixed<3>(at + 10);
  out.second = r.text(at + 13);
  return out;
}

DeliveryError read_delivery_error(BoundedReader& r, std::size_t pointer) {
  const std::size_t at = r.target(pointer, 17);
  DeliveryError out;
  if (!r.ok()) return out;
  out.context = r.text(at);
  const uint8_t kind = r.u8(at + 8);
  if (kind > 9) {
    r.fail("invalid delivery error kind");
    return out;
  }
  out.kind = static_cast<DeliveryError::Kind>(kind);
  if (kind == 1) {
    out.payload = read_response(r, at + 9);
  } else if (kind != 6 && kind != 7) {
    out.payload = r.text(at + 9);
  }
  return out;
}

QueuedRecipient read_recipient(BoundedReader& r, std::size_t at) {
  QueuedRecipient out;
  out.address = r.text(at);
  out.retry_due = r.u64(at + 8);
  out.retry_count = r.u32(at + 16);
  out.notify_due = r.u64(at + 20);
  out.notify_count = r.u32(at + 28);
  switch (r.u8(at + 32)) {
    case 0:
      out.expires = {false, r.u64(at + 33)};
      break;
    case 1:
      out.expires = {true, r.u32(at + 33)};
      break;
    default:
      r.fail("invalid expiry tag");
  }
  out.queue_name = r.fixed<8>(at + 41);
  const uint8_t status = r.u8(at + 49);
  if (status > 3) r.fail("invalid status tag");
  out.status.kind = static_cast<RecipientStatus::Kind>(status);
  if (status == 1) out.status.response = read_response(r, at + 50);
  if (status == 2 || status == 3) out.status.error = read_delivery_error(r, at + 50);
  out.flags = r.u64(at + 54);
  out.orcpt = r.optional_text(at + 62);
  return out;
}

QuotaEntry read_quota_entry(BoundedReader& r, std::size_t at) {
  QuotaEntry out;
  const uint8_t tag = r.u8(at);
  if (tag > 4) {
    r.fail("invalid quota entry tag");
    return out;
  }
  out.kind = static_cast<QuotaEntry::Kind>(tag);
  switch (out.kind) {
    case QuotaEntry::Kind::Size:
    case QuotaEntry::Kind::Count:
      out.key = r.fixed<16>(at + 1);
      out.value = r.u64(at + 17);
      break;
    case QuotaEntry::Kind::Bytes:
      out.bytes = r.byte_list(at + 1);
      out.value = r.u64(at + 9);
      break;
    case QuotaEntry::Kind::Value:
      out.value = r.u32(at + 1);
      break;
    case QuotaEntry::Kind::Blob:
      out.blob = r.fixed<48>(r.target(at + 1, 48));
      break;
  }
  return out;
}

QueuedMessage read_message(BoundedReader& r, std::size_t root) {
  QueuedMessage m;
  m.created = r.u64(root);
  m.blob_hash = r.fixed<32>(root + 8);
  m.return_path = r.text(root + 40);
  auto [recipients, recipient_count] = r.list(root + 48, kRecipientSize);
  for (std::size_t i = 0; i < recipient_count && r.ok(); ++i)
    m.recipients.push_back(read_recipient(r, recipients + i * kRecipientSize));
  switch (r.u8(root + 56)) {
    case 0:
      m.received_from_ip.v6 = false;
      std::ranges::copy(r.fixed<4>(root + 57), m.received_from_ip.bytes.begin());
      break;
    case 1:
      m.received_from_ip.v6 = true;
      m.received_from_ip.bytes = r.fixed<16>(root + 57);
      break;
    default:
      r.fail("invalid address tag");
  }
  m.received_via_port = r.u16(root + 73);
  m.flags = r.u64(root + 75);
  m.env_id = r.optional_text(root + 83);
  m.priority = static_cast<int16_t>(r.u16(root + 92));
  m.size = r.u64(root + 94);
  auto [quota, quota_count] = r.list(root + 102, kQuotaEntrySize);
  for (std::size_t i = 0; i < quota_count && r.ok(); ++i)
    m.quota_entries.push_back(read_quota_entry(r, quota + i * kQuotaEntrySize));
  auto [events, event_count] = r.list(root + 110, 4);
  for (std::size_t i = 0; i < event_count && r.ok(); ++i) m.extra_events.push_back(r.u32(events + i * 4));
  return m;
}

trc::Error access_failed(std::span<const uint8_t> payload, std::string reason) {
  return std::move(store::with_value(trc::Error(trc::StoreEvent::DeserializeError), payload)
                       .details("Archive access failed")
                       .caused_by(TW_TRC_LOCATION))
      .reason(std::move(reason));
}

}  // namespace

std::expected<QueuedMessage, trc::Error> QueuedMessage::from_archive(std::span<const uint8_t> payload,
                                                                     bool checked) {
  const std::size_t n = payload.size();
  if (checked) {
    if (n < kMessageRootSize) {
      trc::Error e(trc::StoreEvent::DataCorruption);
      e.ctx(trc::Key::Details, trc::Value::string(fmt::format(
                                   "Archive size mismatch, expected {} bytes but got {} bytes.", kMessageRootSize, n)));
      return std::unexpected(store::with_value(std::move(e), payload).caused_by(TW_TRC_LOCATION));
    }
  } else if (auto bad = check_message_archive(payload)) {
    return std::unexpected(access_failed(payload, std::move(*bad)));
  }
  BoundedReader reader(payload);
  QueuedMessage m = read_message(reader, n - kMessageRootSize);
  if (!reader.ok()) return std::unexpected(access_failed(payload, reader.failure()));
  return m;
}

}  // namespace v1::smtp::queue
