// Archived mailboxes, identities and Sieve scripts; layouts in archived_values.h.
#include "v1/email/archived_values.h"

#include <limits>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/email/email_field.h"
#include "v1/store/codec/compress.h"
#include "v1/types/archived_string.h"

namespace v1::email {
namespace {

using v1::store::Bytes;
using v1::store::Error;
using Archived = std::expected<Bytes, std::string>;

constexpr std::size_t kInitialBuffer = 1024;

// Writes out-of-line data first and remembers where, then the root.
class ArchiveWriter {
 public:
  ArchiveWriter() { out.reserve(kInitialBuffer); }

  // The bytes of a string, out of line when longer than 8; its position.
  std::expected<std::size_t, std::string> string_bytes(std::string_view s) {
    if (s.size() >= v1::types::kMaxArchivedString) return std::unexpected(std::string("string too long to archive"));
    std::size_t pos = out.size();
    if (s.size() > v1::types::kArchivedStringSize) out.insert(out.end(), s.begin(), s.end());
    return pos;
  }
  std::expected<void, std::string> string_field(std::string_view s, std::size_t text_pos) {
    return v1::types::put_archived_string(out, s, out.size(), text_pos);
  }
  std::expected<void, std::string> slot(std::size_t data_pos, std::size_t count) {
    const int64_t rel = static_cast<int64_t>(data_pos) - static_cast<int64_t>(out.size());
    if (rel < std::numeric_limits<int32_t>::min() || rel > std::numeric_limits<int32_t>::max() ||
        count > std::numeric_limits<uint32_t>::max())
      return std::unexpected(std::string("archive offset out of range"));
    platform::codec::put_u32_le(out, static_cast<uint32_t>(static_cast<int32_t>(rel)));
    platform::codec::put_u32_le(out, static_cast<uint32_t>(count));
    return {};
  }
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) { platform::codec::put_fixed_le(out, v); }
  void u32(uint32_t v) { platform::codec::put_u32_le(out, v); }
  void u64(uint64_t v) { platform::codec::put_u64_le(out, v); }

  Bytes out;
};


// Writes a list of identity addresses: the strings of every entry, then the
// entries. Returns the entries' position.
std::expected<std::size_t, std::string> address_list(ArchiveWriter& w, const std::vector<IdentityValue::Address>& list) {
  std::vector<std::pair<std::size_t, std::size_t>> at;
  for (const auto& a : list) {
    auto n = w.string_bytes(a.name.value_or(""));
    if (!n) return std::unexpected(n.error());
    auto e = w.string_bytes(a.email);
    if (!e) return std::unexpected(e.error());
    at.emplace_back(*n, *e);
  }
  const std::size_t pos = w.out.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    w.u8(list[i].name ? 1 : 0);
    if (auto r = w.string_field(list[i].name.value_or(""), at[i].first); !r) return std::unexpected(r.error());
    if (auto r = w.string_field(list[i].email, at[i].second); !r) return std::unexpected(r.error());
  }
  return pos;
}

// The out-of-line data of a submission address: its strings and its
// parameter list. Returns where each piece lies.
struct AddressPlaces {
  std::size_t email = 0, parameters = 0;
  std::vector<std::pair<std::size_t, std::size_t>> params;
};

std::expected<AddressPlaces, std::string> address_data(ArchiveWriter& w, const SubmissionValue::Address& a) {
  AddressPlaces at;
  auto email = w.string_bytes(a.email);
  if (!email) return std::unexpected(email.error());
  at.email = *email;
  if (a.parameters) {
    for (const auto& [name, value] : *a.parameters) {
      auto n = w.string_bytes(name);
      if (!n) return std::unexpected(n.error());
      auto v = w.string_bytes(value.value_or(""));
      if (!v) return std::unexpected(v.error());
      at.params.emplace_back(*n, *v);
    }
    at.parameters = w.out.size();
    for (std::size_t i = 0; i < a.parameters->size(); ++i) {
      const auto& [name, value] = (*a.parameters)[i];
      if (auto r = w.string_field(name, at.params[i].first); !r) return std::unexpected(r.error());
      w.u8(value ? 1 : 0);
      if (value) {
        if (auto r = w.string_field(*value, at.params[i].second); !r) return std::unexpected(r.error());
      } else {
        w.out.insert(w.out.end(), 8, 0);
      }
    }
  } else {
    at.parameters = w.out.size();
  }
  return at;
}

std::expected<void, std::string> address_field(ArchiveWriter& w, const SubmissionValue::Address& a,
                                               const AddressPlaces& at) {
  if (auto r = w.string_field(a.email, at.email); !r) return r;
  w.u8(a.parameters ? 1 : 0);
  return w.slot(at.parameters, a.parameters ? a.parameters->size() : 0);
}

// The stored bytes of an archive: compressed through `slot` when asked and
// shorter, else with its check value.
v1::store::Result<Bytes> seal(Bytes archive, std::optional<uint8_t> slot) {
  if (slot) {
    auto frame = v1::store::codec::compress::zstd_compress(*slot, archive, 1);
    if (!frame) {
      return std::unexpected(
          Error(v1::trc::StoreEvent::UnexpectedError).caused_by(TW_TRC_LOCATION).reason(std::move(frame.error())));
    }
    if (frame->size() < archive.size()) {
      frame->push_back(0xA8);
      return std::move(*frame);
    }
  }
  platform::codec::put_u32_be(archive, static_cast<uint32_t>(platform::hash::xxh3_64(archive)));
  archive.push_back(0xA0);
  return archive;
}

v1::store::Result<void> store(Archived archive, std::optional<uint8_t> slot, v1::store::WriteBatch& batch) {
  if (!archive) {
    return std::unexpected(
        Error(v1::trc::StoreEvent::DeserializeError).caused_by(TW_TRC_LOCATION).reason(std::move(archive.error())));
  }
  auto stored = seal(std::move(*archive), slot);
  if (!stored) return std::unexpected(std::move(stored.error()));
  // The check value sits just before the flags byte (a frame's last four bytes).
  batch.last_check = platform::codec::decode_fixed_be<uint32_t>(stored->data() + stored->size() - 5);
  const std::size_t size = stored->size();
  batch.push_value(v1::store::Property{static_cast<uint8_t>(EmailField::MessageData)},
                   v1::store::OpSet{std::move(*stored)}, size);
  return {};
}

}  // namespace

std::expected<Bytes, std::string> archive_value(const MailboxValue& v) {
  ArchiveWriter w;
  auto name = w.string_bytes(v.name);
  if (!name) return std::unexpected(name.error());
  const std::size_t list_at = w.out.size();
  for (uint32_t x : v.list) w.u32(x);
  const std::size_t access_at = w.out.size();
  for (const auto& a : v.access) {
    w.u32(a.account_id);
    w.u64(a.rights);
  }
  if (auto r = w.string_field(v.name, *name); !r) return std::unexpected(r.error());
  w.u32(v.parent_id);
  w.u8(v.number ? 1 : 0);
  w.u32(v.number.value_or(0));
  w.u32(v.value);
  if (auto r = w.slot(list_at, v.list.size()); !r) return std::unexpected(r.error());
  if (auto r = w.slot(access_at, v.access.size()); !r) return std::unexpected(r.error());
  w.u16(v.flags);
  return std::move(w.out);
}

std::expected<Bytes, std::string> archive_value(const IdentityValue& v) {
  ArchiveWriter w;
  auto name = w.string_bytes(v.name);
  if (!name) return std::unexpected(name.error());
  auto email = w.string_bytes(v.email);
  if (!email) return std::unexpected(email.error());
  static const std::vector<IdentityValue::Address> kNone;
  auto reply_to = address_list(w, v.reply_to.value_or(kNone));
  if (!reply_to) return std::unexpected(reply_to.error());
  auto bcc = address_list(w, v.bcc.value_or(kNone));
  if (!bcc) return std::unexpected(bcc.error());
  auto text = w.string_bytes(v.text_signature);
  if (!text) return std::unexpected(text.error());
  auto html = w.string_bytes(v.html_signature);
  if (!html) return std::unexpected(html.error());
  if (auto r = w.string_field(v.name, *name); !r) return std::unexpected(r.error());
  if (auto r = w.string_field(v.email, *email); !r) return std::unexpected(r.error());
  w.u8(v.reply_to ? 1 : 0);
  if (auto r = w.slot(*reply_to, v.reply_to ? v.reply_to->size() : 0); !r) return std::unexpected(r.error());
  w.u8(v.bcc ? 1 : 0);
  if (auto r = w.slot(*bcc, v.bcc ? v.bcc->size() : 0); !r) return std::unexpected(r.error());
  if (auto r = w.string_field(v.text_signature, *text); !r) return std::unexpected(r.error());
  if (auto r = w.string_field(v.html_signature, *html); !r) return std::unexpected(r.error());
  return std::move(w.out);
}

std::expected<Bytes, std::string> archive_value(const SieveScriptValue& v) {
  ArchiveWriter w;
  auto name = w.string_bytes(v.name);
  if (!name) return std::unexpected(name.error());
  std::size_t texts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (!v.record || !v.record->texts[i]) continue;
    auto t = w.string_bytes(*v.record->texts[i]);
    if (!t) return std::unexpected(t.error());
    texts[i] = *t;
  }
  const std::size_t bytes_at = w.out.size();
  w.out.insert(w.out.end(), v.bytes.begin(), v.bytes.end());
  if (auto r = w.string_field(v.name, *name); !r) return std::unexpected(r.error());
  w.out.insert(w.out.end(), v.blob_hash.begin(), v.blob_hash.end());
  w.u32(v.size);
  if (!v.record) {
    w.u8(0);
    w.out.insert(w.out.end(), 45, 0);
  } else {
    w.u8(1);
    for (const auto* n : {&v.record->first, &v.record->second}) {
      w.u8(*n ? 1 : 0);
      w.u64(n->value_or(0));
    }
    for (int i = 0; i < 3; ++i) {
      const auto& t = v.record->texts[i];
      w.u8(t ? 1 : 0);
      if (t) {
        if (auto r = w.string_field(*t, texts[i]); !r) return std::unexpected(r.error());
      } else {
        w.out.insert(w.out.end(), 8, 0);
      }
    }
  }
  if (auto r = w.slot(bytes_at, v.bytes.size()); !r) return std::unexpected(r.error());
  w.u8(v.last);
  return std::move(w.out);
}

std::expected<Bytes, std::string> archive_value(const SubmissionValue& v) {
  ArchiveWriter w;
  auto sender = address_data(w, v.sender);
  if (!sender) return std::unexpected(sender.error());
  std::vector<AddressPlaces> recipients;
  for (const auto& r : v.recipients) {
    auto at = address_data(w, r);
    if (!at) return std::unexpected(at.error());
    recipients.push_back(std::move(*at));
  }
  const std::size_t recipients_at = w.out.size();
  for (std::size_t i = 0; i < v.recipients.size(); ++i)
    if (auto r = address_field(w, v.recipients[i], recipients[i]); !r) return std::unexpected(r.error());
  std::vector<std::pair<std::size_t, std::size_t>> deliveries;
  for (const auto& d : v.delivery) {
    auto rcpt = w.string_bytes(d.recipient);
    if (!rcpt) return std::unexpected(rcpt.error());
    auto reply = w.string_bytes(d.reply);
    if (!reply) return std::unexpected(reply.error());
    deliveries.emplace_back(*rcpt, *reply);
  }
  const std::size_t delivery_at = w.out.size();
  for (std::size_t i = 0; i < v.delivery.size(); ++i) {
    if (auto r = w.string_field(v.delivery[i].recipient, deliveries[i].first); !r) return std::unexpected(r.error());
    if (auto r = w.string_field(v.delivery[i].reply, deliveries[i].second); !r) return std::unexpected(r.error());
    w.u8(v.delivery[i].delivered);
    w.u8(v.delivery[i].displayed);
  }
  for (uint32_t id : v.ids) w.u32(id);
  w.u64(v.time);
  w.u8(v.number ? 1 : 0);
  w.u64(v.number.value_or(0));
  w.u8(v.undo_status);
  if (auto r = address_field(w, v.sender, *sender); !r) return std::unexpected(r.error());
  if (auto r = w.slot(recipients_at, v.recipients.size()); !r) return std::unexpected(r.error());
  if (auto r = w.slot(delivery_at, v.delivery.size()); !r) return std::unexpected(r.error());
  return std::move(w.out);
}

v1::store::Result<void> serialize(const SubmissionValue& v, v1::store::WriteBatch& batch) {
  auto archive = archive_value(v);
  std::optional<uint8_t> slot;
  if (archive && archive->size() > 63) slot = 0;
  return store(std::move(archive), slot, batch);
}

v1::store::Result<void> serialize(const MailboxValue& v, v1::store::WriteBatch& batch) {
  return store(archive_value(v), std::nullopt, batch);
}

v1::store::Result<void> serialize(const IdentityValue& v, v1::store::WriteBatch& batch) {
  auto archive = archive_value(v);
  std::optional<uint8_t> slot;
  if (archive && archive->size() > 63) slot = 0;
  return store(std::move(archive), slot, batch);
}

v1::store::Result<void> serialize(const SieveScriptValue& v, v1::store::WriteBatch& batch) {
  return store(archive_value(v), uint8_t{4}, batch);
}

}  // namespace v1::email
