#include "v1/groupware/card_fingerprint.h"

#include <array>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "platform/text/utf8.h"
#include "v1/groupware/checked_archive_reader.h"
#include "v1/quillet/archived.h"
#include "v1/types/archived_string.h"

namespace v1::groupware {
namespace {

using platform::codec::decode_fixed_le;
using quillet::VCardProperty;

// Members of the properties whose texts count.
bool is_fingerprint_property(uint8_t member) {
  static const std::array<uint8_t, 14> members = [] {
    std::array<uint8_t, 14> out{};
    const std::array<std::string_view, 14> names = {"KIND", "FN",  "N",      "NICKNAME", "ADR", "TEL", "EMAIL",
                                                    "IMPP", "TITLE", "ORG", "MEMBER",  "NOTE", "UID", "SOCIALPROFILE"};
    for (std::size_t i = 0; i < names.size(); ++i) out[i] = VCardProperty::find(names[i])->id;
    return out;
  }();
  for (uint8_t m : members)
    if (m == member) return true;
  return false;
}

std::expected<void, std::string> check_stored_card_param(const CheckedArchiveReader& r, std::size_t p) {
  if (r.u8(p) > 27 || (r.u8(p) == 0 && !r.text(p + 1))) return std::unexpected(std::string("invalid parameter name"));
  const std::size_t v = p + 10;
  static constexpr std::array<uint8_t, 9> kLimits = {0, 0, 0, 2, 12, 32, 5, 6, 4};
  const uint8_t kind = r.u8(p + 9);
  switch (kind) {
    case 0:
      if (!r.text(v)) return std::unexpected(std::string("invalid parameter text"));
      return {};
    case 1:
    case 2:
    case 10:
      return {};
    case 9: {
      auto list = r.list(v, 9);
      if (!list) return std::unexpected(std::string("parameter list out of bounds"));
      for (std::size_t i = 0; i < list->second; ++i) {
        if (!r.optional_text_ok(list->first + i * 9)) return std::unexpected(std::string("invalid parameter text"));
      }
      return {};
    }
    default:
      if (kind > 10 || r.u8(v) >= kLimits[kind]) return std::unexpected(std::string("invalid parameter value"));
      return {};
  }
}

std::expected<void, std::string> check_stored_card_value(const CheckedArchiveReader& r, std::size_t v) {
  bool ok = true;
  switch (r.u8(v)) {
    case 0:
      ok = r.text(v + 1).has_value();
      break;
    case 5:
      ok = r.optional_text_ok(v + 1) && r.list(v + 10, 1);
      break;
    case 6:
      ok = r.u8(v + 1) < std::size(quillet::kVCardSexNames);
      break;
    case 7:
      ok = r.u8(v + 1) < std::size(quillet::kVCardGramGenderNames);
      break;
    case 8:
      ok = r.u8(v + 1) < std::size(quillet::kVCardKindNames);
      break;
    case 9: {
      auto list = r.list(v + 1, types::kArchivedStringSize);
      ok = list.has_value();
      for (std::size_t i = 0; ok && i < list->second; ++i) ok = r.text(list->first + i * 8).has_value();
      break;
    }
    default:
      ok = r.u8(v) <= 9;
  }
  if (!ok) return std::unexpected(std::string("invalid value"));
  return {};
}

}  // namespace

uint64_t text_fingerprint_add(uint64_t fingerprint, std::string_view text) {
  return fingerprint ^ platform::hash::xxh3_64(text);
}

uint64_t card_text_fingerprint(const quillet::VCard& card) {
  uint64_t fp = 0;
  for (const quillet::VCardEntry& entry : card.entries) {
    if (entry.name.is_other() || !is_fingerprint_property(entry.name.id)) continue;
    for (const quillet::VCardValue& value : entry.values) {
      if (const auto* parts = std::get_if<quillet::VCardComponent>(&value.value)) {
        for (const std::string& t : parts->texts) fp = text_fingerprint_add(fp, t);
      } else if (!std::holds_alternative<quillet::VCardComponent>(value.value)) {
        if (auto t = value.as_text()) fp = text_fingerprint_add(fp, *t);
      }
    }
  }
  return fp;
}

uint64_t stored_card_text_fingerprint(const store::ArchivedRef& card) {
  const store::ByteView payload(card.archive.payload);
  const CheckedArchiveReader r(payload);
  uint64_t fp = 0;
  auto entries = r.list(card.root_offset, kStoredCardEntrySize);
  if (!entries) return 0;
  for (std::size_t i = 0; i < entries->second; ++i) {
    const std::size_t e = entries->first + i * kStoredCardEntrySize;
    if (r.u8(e + 9) == 0 || !is_fingerprint_property(static_cast<uint8_t>(r.u8(e + 9) - 1))) continue;
    auto values = r.list(e + 26, kStoredCardValueSize);
    if (!values) continue;
    for (std::size_t k = 0; k < values->second; ++k) {
      const std::size_t v = values->first + k * kStoredCardValueSize;
      if (r.u8(v) == 9) {
        auto parts = r.list(v + 1, types::kArchivedStringSize);
        for (std::size_t j = 0; parts && j < parts->second; ++j) {
          fp = text_fingerprint_add(fp, r.text(parts->first + j * 8).value_or(""));
        }
      } else if (auto t = quillet::ArchivedVCardValue(payload, v).as_text()) {
        fp = text_fingerprint_add(fp, *t);
      }
    }
  }
  return fp;
}

namespace contact::storage {

std::expected<void, std::string> check_card_payload(store::ByteView payload) {
  if (payload.size() < 8) return std::unexpected(std::string("root record out of bounds"));
  const CheckedArchiveReader r(payload);
  auto entries = r.list(payload.size() - 8, kStoredCardEntrySize);
  if (!entries) return std::unexpected(std::string("entry list out of bounds"));
  for (std::size_t i = 0; i < entries->second; ++i) {
    const std::size_t e = entries->first + i * kStoredCardEntrySize;
    if (!r.optional_text_ok(e)) return std::unexpected(std::string("invalid entry group"));
    if (r.u8(e + 9) > 52 || (r.u8(e + 9) == 0 && !r.text(e + 10))) {
      return std::unexpected(std::string("invalid entry property"));
    }
    auto params = r.list(e + 18, kStoredCardParamSize);
    auto values = r.list(e + 26, kStoredCardValueSize);
    if (!params || !values) return std::unexpected(std::string("entry list out of bounds"));
    for (std::size_t k = 0; k < params->second; ++k) {
      if (auto ok = check_stored_card_param(r, params->first + k * kStoredCardParamSize); !ok) return ok;
    }
    for (std::size_t k = 0; k < values->second; ++k) {
      if (auto ok = check_stored_card_value(r, values->first + k * kStoredCardValueSize); !ok) return ok;
    }
  }
  return {};
}

store::Result<store::ArchivedRef> read_archived(store::Archive archive) {
  auto card = store::access(std::move(archive), 8, check_card_payload);
  if (!card) return std::unexpected(std::move(card.error()).caused_by(TW_TRC_LOCATION));
  return card;
}

}  // namespace contact::storage
}  // namespace v1::groupware
