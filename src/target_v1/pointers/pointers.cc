#include "target_v1/pointers/pointers.h"

#include <utility>
#include <variant>

#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "target_v1/pointers/pointer_archive.h"
#include "target_v1/pointers/push_subscriptions.h"

namespace target_v1::pointers {
namespace {

constexpr uint8_t kPrincipalCollection = 7;

model::Error unexpected_pointer_value(std::string_view field) {
  return model::Error::fatal(std::string("the account pointer field ") + std::string(field) +
                             " holds a value of an unexpected type");
}

// Removes (set = false) or inserts the account's push index entry, then
// selects the account's principal document again.
void index_push_account(v1::store::WriteBatch& batch, uint32_t account_id, bool set) {
  batch.with_account_id(kPushIndexAccount).with_collection(kPrincipalCollection).with_document(account_id);
  batch.index(kPushSubscriptionsField, {}, set);
}

model::Result<std::vector<uint8_t>> stored_form(v1::store::Result<std::vector<uint8_t>> archive) {
  if (!archive) return std::unexpected(adapter_v1::from_v1_store(std::move(archive.error())));
  auto stored = wrap_stored_value(std::move(*archive));
  if (!stored) return std::unexpected(adapter_v1::from_v1_store(std::move(stored.error())));
  return std::move(*stored);
}

}  // namespace

void set_u32_property(v1::store::WriteBatch& batch, uint8_t field, const model::Carried<uint32_t>& value) {
  if (!value) return;
  if (!*value) {
    batch.clear(v1::store::Property{field});
    return;
  }
  std::vector<uint8_t> bytes;
  platform::codec::put_u32_be(bytes, **value);
  batch.set(v1::store::Property{field}, std::move(bytes));
}

v1::store::Result<std::vector<uint8_t>> archive_participant_identities(
    const model::records::ParticipantIdentities& identities) {
  PointerArchive a;
  std::vector<std::pair<std::size_t, std::size_t>> texts;
  texts.reserve(identities.entries.size());
  for (const auto& entry : identities.entries) {
    const std::size_t optional_at = entry.optional_text ? a.text_bytes(*entry.optional_text) : a.pos();
    texts.emplace_back(optional_at, a.text_bytes(entry.text));
  }
  const std::size_t records = a.pos();
  for (std::size_t i = 0; i < identities.entries.size(); ++i) {
    const auto& entry = identities.entries[i];
    a.u32(entry.number);
    a.u8(entry.optional_text ? 1 : 0);
    if (entry.optional_text) {
      a.text_field(*entry.optional_text, texts[i].first);
    } else {
      a.zeros(8);
    }
    a.text_field(entry.text, texts[i].second);
  }
  const std::size_t text_at = a.text_bytes(identities.text);
  const std::size_t root = a.pos();
  a.span_field(records, identities.entries.size());
  a.text_field(identities.text, text_at);
  a.u32(identities.number);
  a.zeros(8);
  a.span_field(root, 0);
  return std::move(a).finish();
}

model::Result<std::vector<model::ReportItem>> write_pointers(const v1::store::Store& store,
                                                             const model::AccountPointers& pointers,
                                                             uint32_t account_id) {
  std::vector<model::ReportItem> reports;
  v1::store::WriteBatch batch;
  batch.with_account_id(account_id).with_collection(kPrincipalCollection).with_document(0);

  set_u32_property(batch, kActiveScriptField, pointers.active_script);
  set_u32_property(batch, kDefaultCalendarField, pointers.default_calendar);
  set_u32_property(batch, kDefaultAddressBookField, pointers.default_address_book);
  if (pointers.identity_addresses) {
    if (*pointers.identity_addresses) {
      std::vector<uint8_t> bytes;
      platform::codec::put_fixed_be(bytes, **pointers.identity_addresses);
      batch.set(v1::store::Property{kIdentityAddressesField}, std::move(bytes));
    } else {
      batch.clear(v1::store::Property{kIdentityAddressesField});
    }
  }

  if (pointers.participant_identities) {
    if (*pointers.participant_identities) {
      TW_TRY(auto stored, stored_form(archive_participant_identities(**pointers.participant_identities)));
      batch.set(v1::store::Property{kParticipantIdentitiesField}, std::move(stored));
    } else {
      batch.clear(v1::store::Property{kParticipantIdentitiesField});
    }
  }

  if (pointers.push_subscriptions) {
    const std::vector<model::records::v016::PushSubscription>* subscriptions = nullptr;
    if (*pointers.push_subscriptions) {
      subscriptions = std::get_if<std::vector<model::records::v016::PushSubscription>>(&**pointers.push_subscriptions);
      if (subscriptions == nullptr) return std::unexpected(unexpected_pointer_value("pushSubscriptions"));
    }
    if (subscriptions == nullptr || subscriptions->empty()) {
      batch.clear(v1::store::Property{kPushSubscriptionsField});
      index_push_account(batch, account_id, false);
    } else {
      std::vector<PushSubscriptionV1> converted;
      converted.reserve(subscriptions->size());
      for (const auto& subscription : *subscriptions) converted.push_back(convert_push_subscription(subscription, reports));
      TW_TRY(auto stored, stored_form(archive_push_subscriptions(converted)));
      batch.emit_pending_for_key(v1::store::Property{kPushSubscriptionsField}, false);
      batch.set(v1::store::Property{kPushSubscriptionsField}, std::move(stored));
      index_push_account(batch, account_id, true);
    }
  }

  auto committed = store.commit(batch);
  if (!committed) return std::unexpected(adapter_v1::from_v1_store(std::move(committed.error())));
  return reports;
}

}  // namespace target_v1::pointers
