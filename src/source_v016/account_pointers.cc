// The account pointers: six properties of the account's principal record
// (collection 7, document 0, subspace 'p').
//
//   45  participant identities   archive, root 20 (align 4)
//   44  push subscriptions       archive, root 8 (align 4)
//   49  active Sieve script      u32be
//   47  default calendar         u32be
//   48  default address book     u32be
//   110 identity addresses       u64be
//
//   identities root  := entries:list<entry 24> 0, text 8, number:u32 16
//   entry            := number:u32 0, option tag 4, text 8 (when tag 1),
//                       text 16
//   push root        := list<subscription 88, align 8> 0
//   subscription     := number:u32 0, text 4, text 12, number:u64 24,
//                       text 32, flag:u8 40, types:u64 48, option tag 56,
//                       bytes 60, bytes 68 (when tag 1),
//                       entries:list<e-mail entry 24> 76
//   e-mail entry     := number:u32 0, properties:list<20> 4,
//                       filter:list<24> 12, urgency:u8 20 (0..3)
//   property item    := tag:u8 0 (0..26); tag 26: form:u8 4 (0..6),
//                       name:text 8, all:u8 16 (0|1)
//   filter item      := tag:u8 0 (0..4); tag 0: kind:u8 8 (0..24), then
//                       kinds 1, 23    list<u64, align 8> 12
//                       kinds 2, 3, 20, 21   flag:u8 17
//                       kinds 6..10    keyword:u8 12 (0..29), 0: text 16
//                       kind 11        flag:u8 9
//                       kinds 12..17, 19, 24   text 12
//                       kind 18        list<text> 12
//                       kinds 0, 4, 5, 22      a plain number
//
// A value with a check value is trusted: only its length is tested, then
// each field read is bounds-checked. One without is validated in full.
#include <fmt/format.h>

#include "adapter_v016/store_error.h"
#include "generic/store/archive_validator.h"
#include "generic/trc/location.h"
#include "platform/try.h"
#include "source_v016/account_pointers.h"
#include "source_v016/field_reader.h"
#include "source_v016/source_v016.h"
#include "source_v016/store_access.h"

namespace source_v016 {
namespace {

using generic::store::ArchiveValidator;
using records::FieldReader;
using v016::store::ByteView;
using v016::store::ValueClass;
using v016::store::ValueKey;
using v016::trc::Key;
using v016::trc::StoreEvent;
using v016::trc::Value;

constexpr uint8_t kPrincipalCollection = 7;
constexpr uint8_t kParticipantIdentities = 45;
constexpr uint8_t kPushSubscriptions = 44;
constexpr uint8_t kActiveScript = 49;
constexpr uint8_t kDefaultCalendar = 47;
constexpr uint8_t kDefaultAddressBook = 48;
constexpr uint8_t kIdentityAddresses = 110;

constexpr std::size_t kIdentitiesRoot = 20;
constexpr std::size_t kPushRoot = 8;

ValueKey principal_key(uint32_t account, uint8_t field) {
  return ValueKey{account, kPrincipalCollection, 0, ValueClass::Property{field}};
}

// Where the root of a payload starts, once the payload is known to hold
// it: by its length alone for a value with a check value, by `check` in
// full for one without.
template <class Check>
model::Result<std::size_t> open_root(const v016::store::Archive& archive, std::size_t size, Check&& check) {
  const ByteView p = archive.payload.view();
  if (archive.version.has_check()) {
    if (p.size() < size) {
      return std::unexpected(adapter_v016::into_model_error(
          v016::store::Error(StoreEvent::DataCorruption)
              .details(fmt::format("Archive size mismatch, expected {} bytes but got {} bytes.", size, p.size()))
              .ctx(Key::Value, Value::from_bytes(p))
              .caused_by(TW_TRC_LOCATION)));
    }
    return p.size() - size;
  }
  ArchiveValidator v(p);
  std::size_t root = 0;
  if (v.root(size, 4, root)) check(v, root);
  if (!v.ok()) {
    return std::unexpected(adapter_v016::into_model_error(v016::store::Error(StoreEvent::DeserializeError)
                                                .ctx(Key::Value, Value::from_bytes(p))
                                                .ctx(Key::Details, Value::fixed("Archive access failed"))
                                                .caused_by(TW_TRC_LOCATION)
                                                .ctx(Key::Reason, Value::fixed("invalid account settings archive"))));
  }
  return root;
}

// --- validation of values without a check value ---------------------------------

void check_identities(ArchiveValidator& v, std::size_t r) {
  v.list(r, 24, 4, [&](std::size_t e) {
    if (v.optional(e + 4)) v.string(e + 8);
    v.string(e + 16);
  });
  v.string(r + 8);
}

void check_filter_item(ArchiveValidator& v, std::size_t f) {
  v.tag(f, 4);
  if (v.u8(f) != 0) return;
  v.tag(f + 8, 24);
  switch (v.u8(f + 8)) {
    case 1: case 23:
      v.plain_list(f + 12, 8, 8);
      break;
    case 2: case 3: case 20: case 21:
      v.boolean(f + 17);
      break;
    case 6: case 7: case 8: case 9: case 10:
      v.tag(f + 12, 29);
      if (v.u8(f + 12) == 0) v.string(f + 16);
      break;
    case 11:
      v.boolean(f + 9);
      break;
    case 12: case 13: case 14: case 15: case 16: case 17: case 19: case 24:
      v.string(f + 12);
      break;
    case 18:
      v.list(f + 12, 8, 4, [&](std::size_t t) { v.string(t); });
      break;
    default:
      break;
  }
}

void check_email_entry(ArchiveValidator& v, std::size_t e) {
  v.list(e + 4, 20, 4, [&](std::size_t p) {
    v.tag(p, 26);
    if (v.u8(p) != 26) return;
    v.tag(p + 4, 6);
    v.string(p + 8);
    v.boolean(p + 16);
  });
  v.list(e + 12, 24, 4, [&](std::size_t f) { check_filter_item(v, f); });
  v.tag(e + 20, 3);
}

void check_push(ArchiveValidator& v, std::size_t r) {
  v.list(r, 88, 8, [&](std::size_t s) {
    v.string(s + 4);
    v.string(s + 12);
    v.string(s + 32);
    v.boolean(s + 40);
    if (v.optional(s + 56)) {
      v.byte_list(s + 60);
      v.byte_list(s + 68);
    }
    v.list(s + 76, 24, 4, [&](std::size_t e) { check_email_entry(v, e); });
  });
}

// --- copies into owned form -------------------------------------------------------

model::Result<ParticipantIdentities> copy_identities(const v016::store::Archive& archive) {
  TW_TRY(const std::size_t r, open_root(archive, kIdentitiesRoot, check_identities));
  FieldReader f(archive.payload.view());
  ParticipantIdentities out;
  const auto entries = f.list(r, 24);
  for (std::size_t i = 0; i < entries.count && f.ok(); ++i) {
    const std::size_t e = entries.at(i);
    ParticipantIdentities::Entry entry;
    entry.number = f.u32(e);
    if (f.option(e + 4)) entry.optional_text = f.text(e + 8);
    entry.text = f.text(e + 16);
    out.entries.push_back(std::move(entry));
  }
  out.text = f.text(r + 8);
  out.number = f.u32(r + 16);
  if (!f.ok()) return std::unexpected(records::conversion_error(f.payload()));
  return out;
}

PushEmailEntryV016 copy_email_entry(FieldReader& f, std::size_t e) {
  PushEmailEntryV016 entry;
  entry.number = f.u32(e);
  const auto properties = f.list(e + 4, 20);
  for (std::size_t i = 0; i < properties.count && f.ok(); ++i) {
    const std::size_t p = properties.at(i);
    PushEmailProperty property;
    property.variant = f.tag(p, 26);
    if (property.variant == 26) {
      property.form = f.tag(p + 4, 6);
      property.header_name = f.text(p + 8);
      property.all = f.tag(p + 16, 1) == 1;
    }
    entry.properties.push_back(std::move(property));
  }
  entry.filter_items = f.list(e + 12, 24).count;
  entry.urgency = f.tag(e + 20, 3);
  return entry;
}

model::Result<std::vector<PushSubscription>> copy_push(const v016::store::Archive& archive) {
  TW_TRY(const std::size_t r, open_root(archive, kPushRoot, check_push));
  FieldReader f(archive.payload.view());
  std::vector<PushSubscription> out;
  const auto subscriptions = f.list(r, 88);
  for (std::size_t i = 0; i < subscriptions.count && f.ok(); ++i) {
    const std::size_t s = subscriptions.at(i);
    PushSubscription sub;
    sub.number = f.u32(s);
    sub.first_text = f.text(s + 4);
    sub.second_text = f.text(s + 12);
    sub.wide_number = f.u64(s + 24);
    sub.third_text = f.text(s + 32);
    sub.flag = f.tag(s + 40, 1) == 1;
    sub.types = push_type_names(f.u64(s + 48));
    if (f.option(s + 56)) sub.key_pair.emplace(f.byte_list(s + 60), f.byte_list(s + 68));
    std::vector<PushEmailEntryV016> entries;
    const auto items = f.list(s + 76, 24);
    for (std::size_t k = 0; k < items.count && f.ok(); ++k) entries.push_back(copy_email_entry(f, items.at(k)));
    sub.email_entries = map_push_email_entries(std::move(entries));
    out.push_back(std::move(sub));
  }
  if (!f.ok()) return std::unexpected(records::conversion_error(f.payload()));
  return out;
}

// The stored bytes of a principal property. They are decoded here, not by
// the back end's point read: the SQLite back end would report a decoding
// failure as a (transient) SQLite error instead of corrupt data.
model::Result<std::optional<Bytes>> read_principal_bytes(const v016::store::Store& store, uint32_t account_id,
                                                         uint8_t field) {
  const ValueKey key = principal_key(account_id, field);
  auto read = store.get_bytes(v016::store::RawKey{key.subspace(), key.serialize()});
  if (!read) return std::unexpected(adapter_v016::into_model_error(std::move(read.error())));
  return std::move(*read);
}

template <class T, class Decode>
model::Result<std::optional<T>> decoded(model::Result<std::optional<Bytes>> read, Decode&& decode) {
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::nullopt;
  auto value = decode(v016::store::ByteView(**read));
  if (!value) return std::unexpected(adapter_v016::into_model_error(std::move(value.error())));
  return std::optional<T>(std::move(*value));
}

}  // namespace

model::Result<std::optional<v016::store::Archive>> read_principal_archive(const v016::store::Store& store,
                                                                          uint32_t account_id, uint8_t field) {
  return decoded<v016::store::Archive>(read_principal_bytes(store, account_id, field), v016::store::Archive::unpack);
}

model::Result<std::optional<uint32_t>> read_principal_u32(const v016::store::Store& store, uint32_t account_id,
                                                          uint8_t field) {
  return decoded<uint32_t>(read_principal_bytes(store, account_id, field), v016::store::deserialize_u32_value);
}

model::Result<std::optional<uint64_t>> read_principal_u64(const v016::store::Store& store, uint32_t account_id,
                                                          uint8_t field) {
  return decoded<uint64_t>(read_principal_bytes(store, account_id, field), v016::store::deserialize_u64_value);
}

model::Result<model::AccountPointers> SourceV016::account_pointers(uint32_t account_id) {
  const v016::store::Store store = current_store();
  model::AccountPointers out;

  TW_TRY(auto identities, read_principal_archive(store, account_id, kParticipantIdentities));
  out.participant_identities.emplace();
  if (identities) {
    TW_TRY(auto copied, copy_identities(*identities));
    out.participant_identities->emplace(std::move(copied));
  }

  TW_TRY(auto push, read_principal_archive(store, account_id, kPushSubscriptions));
  std::vector<PushSubscription> subscriptions;
  if (push) {
    TW_TRY(auto copied, copy_push(*push));
    subscriptions = std::move(copied);
  }
  out.push_subscriptions.emplace(std::in_place, std::move(subscriptions));

  TW_TRY(auto script, read_principal_u32(store, account_id, kActiveScript));
  out.active_script = script;
  TW_TRY(auto calendar, read_principal_u32(store, account_id, kDefaultCalendar));
  out.default_calendar = calendar;
  TW_TRY(auto book, read_principal_u32(store, account_id, kDefaultAddressBook));
  out.default_address_book = book;
  TW_TRY(auto addresses, read_principal_u64(store, account_id, kIdentityAddresses));
  out.identity_addresses = addresses;
  return out;
}

}  // namespace source_v016
