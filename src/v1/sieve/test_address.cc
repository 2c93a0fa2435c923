// The address and envelope tests: addresses of named header fields, or of
// envelope fields, compared with a key list.
//
//   address [ADDRESS-PART] [MATCH-TYPE] [COMPARATOR] [:index n [:last]]
//           [:mime [:anychild]] <header-list> <key-list>
//   envelope [ADDRESS-PART] [MATCH-TYPE] [COMPARATOR] [:zone z]
//            <envelope-part-list> <key-list>
//
// Tags may also stand between the two lists.
#include "platform/try.h"
#include "v1/sieve/case_map.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// Seen flags of the address test.
enum AddressFlag : std::size_t {
  kAddressPartFlag = 0, kAddressMatchFlag, kAddressComparatorFlag, kAddressIndexFlag, kAddressLastFlag,
  kAddressMimeFlag, kAddressAnychildFlag,
};
// Seen flags of the envelope test.
enum EnvelopeFlag : std::size_t {
  kEnvelopePartFlag = 0, kEnvelopeMatchFlag, kEnvelopeComparatorFlag, kEnvelopeZoneFlag,
};

std::optional<CapabilityKind> address_part_capability(AddressPart part) {
  if (part == AddressPart::User || part == AddressPart::Detail) return CapabilityKind::SubAddress;
  return std::nullopt;
}

constexpr std::string_view kEnvelopeFieldNames[] = {
    "from", "to", "bytimeabsolute", "bytimerelative", "bymode", "bytrace", "notify", "orcpt", "ret", "envid",
};

std::optional<CapabilityKind> envelope_field_capability(EnvelopeField field) {
  switch (field) {
    case EnvelopeField::From:
    case EnvelopeField::To: return std::nullopt;
    case EnvelopeField::ByTimeAbsolute:
    case EnvelopeField::ByTimeRelative:
    case EnvelopeField::ByMode:
    case EnvelopeField::ByTrace: return CapabilityKind::EnvelopeDeliverBy;
    default: return CapabilityKind::EnvelopeDsn;
  }
}

std::string ascii_lowercase_text(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// One name of the envelope list, added unless already there.
std::expected<void, CompileError> add_envelope_field(const LocatedToken& name, std::vector<EnvelopeField>& fields) {
  std::string text = ascii_lowercase_text(to_text(name.token));
  for (std::size_t i = 0; i < std::size(kEnvelopeFieldNames); ++i) {
    if (text != kEnvelopeFieldNames[i]) continue;
    auto field = static_cast<EnvelopeField>(i);
    for (EnvelopeField known : fields)
      if (known == field) return {};
    fields.push_back(field);
    return {};
  }
  return std::unexpected(token_error(name, ErrorType::with_text(ErrorKind::InvalidEnvelope, std::move(text))));
}

// The envelope list from its first token: one constant string, or a bracket
// list of them (commas optional).
std::expected<std::vector<EnvelopeField>, CompileError> read_envelope_list(CompilerState& state,
                                                                           const LocatedToken& first) {
  std::vector<EnvelopeField> fields;
  if (first.token.kind == TokenKind::ConstantString) {
    TW_CHECK(add_envelope_field(first, fields));
    return fields;
  }
  if (first.token.kind != TokenKind::LeftBracket) return std::unexpected(expected_error(first, "constant string"));
  bool any = false;
  while (true) {
    TW_TRY(LocatedToken item, state.next_token_required());
    if (item.token.kind == TokenKind::ConstantString) {
      TW_CHECK(add_envelope_field(item, fields));
      any = true;
    } else if (item.token.kind == TokenKind::Comma) {
      continue;
    } else if (item.token.kind == TokenKind::RightBracket && any) {
      fields.shrink_to_fit();
      return fields;
    } else {
      return std::unexpected(expected_error(item, "constant string"));
    }
  }
}

}  // namespace

TestStep parse_address_test(CompilerState& state) {
  TestAddress test;
  std::optional<std::uint64_t> index;
  bool last = false, mime = false, header_list_read = false;
  std::vector<Value> keys;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag) {
      Word word = token.token.word;
      if (auto part = address_part_tag(word, true)) {
        TW_CHECK(accept_tag(state, token, kAddressPartFlag, address_part_capability(*part)));
        test.address_part = *part;
        continue;
      }
      if (is_match_type_tag(word, true)) {
        TW_CHECK(read_match_type_tag(state, token, kAddressMatchFlag, test.match_type));
        continue;
      }
      if (word == Word::Comparator) {
        TW_CHECK(read_comparator_tag(state, token, kAddressComparatorFlag, test.comparator));
        continue;
      }
      if (word == Word::Index) {
        TW_CHECK(read_index_tag(state, token, kAddressIndexFlag, index));
        continue;
      }
      if (word == Word::Last || word == Word::Mime || word == Word::Anychild) {
        std::size_t flag = word == Word::Last ? kAddressLastFlag : word == Word::Mime ? kAddressMimeFlag
                                                                                     : kAddressAnychildFlag;
        auto capability = word == Word::Last ? CapabilityKind::Index : CapabilityKind::Mime;
        TW_CHECK(accept_tag(state, token, flag, capability));
        if (word == Word::Last) last = true;
        else if (word == Word::Mime) mime = true;
        else test.mime_anychild = true;
        continue;
      }
    }
    if (!header_list_read) {
      TW_TRY(std::vector<Value> names, state.parse_strings_from(std::move(token)));
      // A text that is no header name stays in the list: the address test
      // does not refuse it.
      test.header_list = parse_header_names(state, std::move(names)).values;
      header_list_read = true;
      continue;
    }
    TW_TRY(keys, state.parse_strings_from(std::move(token)));
    break;
  }
  if (test.mime_anychild && !mime) return std::unexpected(missing_mime_tag(state));
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  test.index = stored_index(index, last);
  return test;
}

TestStep parse_envelope_test(CompilerState& state) {
  TestEnvelope test;
  bool list_read = false;
  std::vector<Value> keys;
  while (true) {
    TW_TRY(LocatedToken token, state.next_token_required());
    if (token.token.kind == TokenKind::Tag) {
      Word word = token.token.word;
      if (auto part = address_part_tag(word, false)) {
        TW_CHECK(accept_tag(state, token, kEnvelopePartFlag, address_part_capability(*part)));
        test.address_part = *part;
        continue;
      }
      if (is_match_type_tag(word, true)) {
        TW_CHECK(read_match_type_tag(state, token, kEnvelopeMatchFlag, test.match_type));
        continue;
      }
      if (word == Word::Comparator) {
        TW_CHECK(read_comparator_tag(state, token, kEnvelopeComparatorFlag, test.comparator));
        continue;
      }
      if (word == Word::Zone) {
        TW_CHECK(accept_tag(state, token, kEnvelopeZoneFlag, CapabilityKind::EnvelopeDeliverBy));
        TW_TRY(test.zone, parse_time_zone(state));
        continue;
      }
    }
    if (!list_read) {
      TW_TRY(test.envelope_list, read_envelope_list(state, token));
      for (EnvelopeField field : test.envelope_list)
        if (auto capability = envelope_field_capability(field))
          TW_CHECK(check_declared_capability(state, Capability(*capability), token.line_num, token.line_pos));
      list_read = true;
      continue;
    }
    TW_TRY(keys, state.parse_strings_from(std::move(token)));
    break;
  }
  TW_TRY(test.key_list, compile_keys(state, test.match_type, test.comparator, std::move(keys)));
  return test;
}

}  // namespace v1::sieve
