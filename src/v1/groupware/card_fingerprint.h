// Contact cards: the text fingerprint of their searchable texts, over a
// card in memory or its stored entries, and the reader of a stored card.
//
// The fingerprint starts at 0 and folds XXH3-64 of each text by
// exclusive-or, so it does not depend on order and a text added twice
// cancels. Entries of KIND, FN, N, NICKNAME, ADR, TEL, EMAIL, IMPP, TITLE,
// ORG, MEMBER, NOTE, UID and SOCIALPROFILE count: texts as stored, sex,
// grammatical gender and kind values as their keywords, every part of a
// structured value on its own; other values count nothing.
//
// A stored card is an archive whose root (its last 8 bytes) is a list of
// 34-byte entries:
//   entry (34)    := group:opt<text> kind:u8 (1 + property member; 0 named)
//                    name:text (kind 0) params:list<param> values:list<value>
//   param (18)    := kind:u8 (1 + parameter member; 0 named) name:text
//                    value_kind:u8 payload:8 (0 text | 3 <2 | 4 <12 | 5 <32 |
//                    6 <5 | 7 <6 | 8 <=3 | 9 list<opt<text>> | 1 2 10 plain)
//   value (19)    := the card value of v1/quillet/archived.h: tag:u8 (0 text,
//                    1 integer, 2 float, 3 boolean, 4 date-time, 5 data
//                    (opt<text> list<u8>), 6 sex, 7 gram gender, 8 kind,
//                    9 list<text>) payload:18
#pragma once

#include <cstdint>
#include <string_view>

#include "v1/quillet/vcard.h"
#include "v1/store/archive_access.h"

namespace v1::groupware {

inline constexpr std::size_t kStoredCardEntrySize = 34;
inline constexpr std::size_t kStoredCardParamSize = 18;
inline constexpr std::size_t kStoredCardValueSize = 19;

uint64_t text_fingerprint_add(uint64_t fingerprint, std::string_view text);

uint64_t card_text_fingerprint(const quillet::VCard& card);
// REQUIRES: `card` came from contact::storage::read_archived.
uint64_t stored_card_text_fingerprint(const store::ArchivedRef& card);

namespace contact::storage {

// Checks every offset, range and text of a stored card payload.
std::expected<void, std::string> check_card_payload(store::ByteView payload);

// The stored card and its root (the entry list). A payload still to be
// validated is checked whole ("store.deserialize-error" when it fails); a
// checked one needs at least 8 bytes ("store.data-corruption").
store::Result<store::ArchivedRef> read_archived(store::Archive archive);

}  // namespace contact::storage
}  // namespace v1::groupware
