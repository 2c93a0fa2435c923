#include "v016/store/archive_access.h"

#include <fmt/format.h>

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "generic/store/archive_validator.h"
#include "generic/trc/location.h"

// Root layouts (offsets from the root's first byte; "opaque" bytes hold
// numbers or fixed data that any bit pattern satisfies):
//
//   EmailMetadata 72/8   list<Content> 0, opaque 8..52, boxed text 52,
//                        byte list 60, opaque 68
//     Content 32/4       list<u16> 0, 8, 16; list<Part> 24
//     Part 36/4          list<Header> 0; tag 8 (0..5), 5: list<u16> 12; opaque 20
//     Header 52/4        name tag 0 (0..70, 0: boxed text 4); value tag 12 (0..6)
//                        with the value at 16: 0 list<HeaderAddress>,
//                        1 list<HeaderGroup>, 2 boxed text, 3 list<boxed text>,
//                        5 content type (boxed 16; optional 24: boxed 28;
//                        list<HeaderParameter> 36); opaque 44
//     HeaderAddress 24/4 optional 0: boxed 4; optional 12: boxed 16
//     HeaderGroup 20/4   optional 0: boxed 4; list<HeaderAddress> 12
//     HeaderParameter 16 boxed 0; boxed 8
//   EmailMessageData 24/4  list<MailboxEntry 8/4> 0; list<Keyword 12/4> 8; opaque 16
//     Keyword            tag 0 (0..29), 0: boxed text 4
//   Mailbox 44/4         string 0; tag 8 (0..11); tag 16 (0..1);
//                        list<u32> 28; list<AclEntry 16/8> 36
//   Identity 56/4        string 0; string 8; optional 16: list<EmailAddress> 20;
//                        optional 28: list<EmailAddress> 32; string 40; string 48
//     EmailAddress 20/4  optional 0: string 4; string 12
//   EmailSubmission 80/8 opaque 0..24; optional 24: opaque u64 32; tag 40 (0..2);
//                        Address 44; list<Address> 64; list<DeliveryStatus> 72
//     Address 20/4       string 0; optional 8: list<Parameter> 12
//     Parameter 20/4     string 0; optional 8: string 12
//     DeliveryStatus 20/4 string 0; string 8; tag 16 (0..3); bool 17
//   SieveScript 128/8    string 0; opaque 8..48; optional 48: record 56 of
//                        optional u64 (56, 64), optional u64 (72, 80),
//                        optional strings (tags 88, 100, 112; strings 92, 104, 116)
//   FileNode 112/8       opaque 0; string 4; optional 12: string 16;
//                        optional 24: file 28 (opaque 28..64, optional 64:
//                        string 68, bool 76); opaque 80; list<DeadProperty> 96;
//                        list<AclEntry> 104
//     DeadProperty 24/4  tag 0: 0 start (string 4; optional 12: string 16),
//                        1 end, 2 text (string 4)
//   TermIndex 16/4       list<Term 20/4> 0; list<Token 12/4> 8 (byte list 4)
//   QueuedMessage 120/8  boxed text 40; list<Recipient 128/8> 48; tag 56 (0..1);
//                        optional 88: boxed text 92; list<QuotaKey 24/8> 112
//     Recipient          boxed text 0; bool 40; status tag 64 (0..3) with its
//                        payload at 68: 1 Response, 2 and 3 DeliveryError;
//                        optional 112: boxed text 116
//     Response           boxed text 0; boxed text 16
//     DeliveryError      boxed text 0; kind tag 8 (0..8) with its payload at 12:
//                        1 Response, 6 and 7 nothing, the others boxed text
//     QuotaKey           tag 0 (0..2); byte list 4

namespace v016::store {
namespace {

using platform::codec::decode_fixed_le;
using v016::trc::Key;
using v016::trc::StoreEvent;
using v016::trc::Value;

struct Layout {
  std::size_t size;
  std::size_t align;
};

Layout layout_of(ArchivedType type) {
  switch (type) {
    case ArchivedType::EmailMetadata:
      return {72, 8};
    case ArchivedType::EmailMessageData:
      return {24, 4};
    case ArchivedType::Mailbox:
      return {44, 4};
    case ArchivedType::Identity:
      return {56, 4};
    case ArchivedType::EmailSubmission:
      return {80, 8};
    case ArchivedType::SieveScript:
      return {128, 8};
    case ArchivedType::FileNode:
      return {112, 8};
    case ArchivedType::TermIndex:
      return {16, 4};
    case ArchivedType::QueuedMessage:
      return {120, 8};
  }
  return {0, 1};
}

using Validator = generic::store::ArchiveValidator;

void acl_list(Validator& v, std::size_t pos) { v.plain_list(pos, 16, 8); }

void header_address(Validator& v, std::size_t at) {
  if (v.optional(at)) v.boxed_text(at + 4);
  if (v.optional(at + 12)) v.boxed_text(at + 16);
}

void email_metadata(Validator& v, std::size_t r, ByteView p) {
  auto header_item = [&](std::size_t at) {
    v.tag(at, 70);
    if (v.ok() && p[at] == 0) v.boxed_text(at + 4);
    v.tag(at + 12, 6);
    if (!v.ok()) return;
    switch (p[at + 12]) {
      case 0:
        v.list(at + 16, 24, 4, [&](std::size_t a) { header_address(v, a); });
        break;
      case 1:
        v.list(at + 16, 20, 4, [&](std::size_t g) {
          if (v.optional(g)) v.boxed_text(g + 4);
          v.list(g + 12, 24, 4, [&](std::size_t a) { header_address(v, a); });
        });
        break;
      case 2:
        v.boxed_text(at + 16);
        break;
      case 3:
        v.list(at + 16, 8, 4, [&](std::size_t t) { v.boxed_text(t); });
        break;
      case 5:
        v.boxed_text(at + 16);
        if (v.optional(at + 24)) v.boxed_text(at + 28);
        v.list(at + 36, 16, 4, [&](std::size_t param) {
          v.boxed_text(param);
          v.boxed_text(param + 8);
        });
        break;
      default:
        break;
    }
  };
  auto part_item = [&](std::size_t at) {
    v.list(at, 52, 4, header_item);
    v.tag(at + 8, 5);
    if (v.ok() && p[at + 8] == 5) v.plain_list(at + 12, 2, 2);
  };
  v.list(r, 32, 4, [&](std::size_t content) {
    v.plain_list(content, 2, 2);
    v.plain_list(content + 8, 2, 2);
    v.plain_list(content + 16, 2, 2);
    v.list(content + 24, 36, 4, part_item);
  });
  v.boxed_text(r + 52);
  v.byte_list(r + 60);
}

void email_message_data(Validator& v, std::size_t r, ByteView p) {
  v.plain_list(r, 8, 4);
  v.list(r + 8, 12, 4, [&](std::size_t k) {
    v.tag(k, 29);
    if (v.ok() && p[k] == 0) v.boxed_text(k + 4);
  });
}

void mailbox(Validator& v, std::size_t r) {
  v.string(r);
  v.tag(r + 8, 11);
  v.tag(r + 16, 1);
  v.plain_list(r + 28, 4, 4);
  acl_list(v, r + 36);
}

void email_address_list(Validator& v, std::size_t pos) {
  v.list(pos, 20, 4, [&](std::size_t a) {
    if (v.optional(a)) v.string(a + 4);
    v.string(a + 12);
  });
}

void identity(Validator& v, std::size_t r) {
  v.string(r);
  v.string(r + 8);
  if (v.optional(r + 16)) email_address_list(v, r + 20);
  if (v.optional(r + 28)) email_address_list(v, r + 32);
  v.string(r + 40);
  v.string(r + 48);
}

void address(Validator& v, std::size_t at) {
  v.string(at);
  if (v.optional(at + 8)) {
    v.list(at + 12, 20, 4, [&](std::size_t param) {
      v.string(param);
      if (v.optional(param + 8)) v.string(param + 12);
    });
  }
}

void email_submission(Validator& v, std::size_t r) {
  v.optional(r + 24);
  v.tag(r + 40, 2);
  address(v, r + 44);
  v.list(r + 64, 20, 4, [&](std::size_t a) { address(v, a); });
  v.list(r + 72, 20, 4, [&](std::size_t s) {
    v.string(s);
    v.string(s + 8);
    v.tag(s + 16, 3);
    v.boolean(s + 17);
  });
}

void sieve_script(Validator& v, std::size_t r) {
  v.string(r);
  if (v.optional(r + 48)) {
    v.optional(r + 56);
    v.optional(r + 72);
    for (std::size_t tag : {88u, 100u, 112u}) {
      if (v.optional(r + tag)) v.string(r + tag + 4);
    }
  }
}

void file_node(Validator& v, std::size_t r, ByteView p) {
  v.string(r + 4);
  if (v.optional(r + 12)) v.string(r + 16);
  if (v.optional(r + 24)) {
    if (v.optional(r + 64)) v.string(r + 68);
    v.boolean(r + 76);
  }
  v.list(r + 96, 24, 4, [&](std::size_t item) {
    v.tag(item, 2);
    if (!v.ok()) return;
    if (p[item] == 0) {
      v.string(item + 4);
      if (v.optional(item + 12)) v.string(item + 16);
    } else if (p[item] == 2) {
      v.string(item + 4);
    }
  });
  acl_list(v, r + 104);
}

void term_index(Validator& v, std::size_t r) {
  v.plain_list(r, 20, 4);
  v.list(r + 8, 12, 4, [&](std::size_t token) { v.byte_list(token + 4); });
}

void server_response(Validator& v, std::size_t at) {
  v.boxed_text(at);
  v.boxed_text(at + 16);
}

void delivery_error(Validator& v, std::size_t at) {
  v.boxed_text(at);
  v.tag(at + 8, 8);
  if (!v.ok()) return;
  const uint8_t kind = v.u8(at + 8);
  if (kind == 1) {
    server_response(v, at + 12);
  } else if (kind != 6 && kind != 7) {
    v.boxed_text(at + 12);
  }
}

void queued_message(Validator& v, std::size_t r) {
  v.boxed_text(r + 40);
  v.list(r + 48, 128, 8, [&](std::size_t at) {
    v.boxed_text(at);
    v.boolean(at + 40);
    v.tag(at + 64, 3);
    if (!v.ok()) return;
    const uint8_t status = v.u8(at + 64);
    if (status == 1) server_response(v, at + 68);
    if (status >= 2) delivery_error(v, at + 68);
    if (v.optional(at + 112)) v.boxed_text(at + 116);
  });
  v.tag(r + 56, 1);
  if (v.optional(r + 88)) v.boxed_text(r + 92);
  v.list(r + 112, 24, 8, [&](std::size_t at) {
    v.tag(at, 2);
    v.byte_list(at + 4);
  });
}

}  // namespace

namespace {

std::optional<ByteView> out_of_line(ByteView payload, std::size_t field, uint64_t length) {
  if (field > payload.size() || payload.size() - field < 8) return std::nullopt;
  const int64_t start = static_cast<int64_t>(field) + static_cast<int32_t>(decode_fixed_le<uint32_t>(payload.data() + field));
  if (start < 0 || static_cast<uint64_t>(start) > payload.size() || payload.size() - start < length) return std::nullopt;
  return payload.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

}  // namespace

std::optional<ByteView> archived_list(ByteView payload, std::size_t field, std::size_t item_size) {
  if (field > payload.size() || payload.size() - field < 8) return std::nullopt;
  return out_of_line(payload, field, uint64_t{decode_fixed_le<uint32_t>(payload.data() + field + 4)} * item_size);
}

std::optional<ByteView> archived_bytes(ByteView payload, std::size_t field) { return archived_list(payload, field, 1); }

std::optional<ByteView> archived_string(ByteView payload, std::size_t field) {
  if (field > payload.size() || payload.size() - field < 8) return std::nullopt;
  const uint8_t* f = payload.data() + field;
  if ((f[0] & 0xC0) != 0x80) {
    std::size_t n = 0;
    while (n < 8 && f[n] != 0xFF) ++n;
    return ByteView(f, n);
  }
  // The offset at byte 4 counts from the field's first byte.
  const uint32_t word = decode_fixed_le<uint32_t>(f);
  const uint64_t length = (word & 0x3F) | ((word >> 8) << 6);
  const int64_t start = static_cast<int64_t>(field) + static_cast<int32_t>(decode_fixed_le<uint32_t>(f + 4));
  if (start < 0 || static_cast<uint64_t>(start) > payload.size() || payload.size() - start < length) return std::nullopt;
  return payload.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

bool validate_archived(ByteView payload, ArchivedType type) {
  const Layout layout = layout_of(type);
  Validator v(payload);
  std::size_t r = 0;
  if (!v.root(layout.size, layout.align, r)) return false;
  switch (type) {
    case ArchivedType::EmailMetadata:
      email_metadata(v, r, payload);
      break;
    case ArchivedType::EmailMessageData:
      email_message_data(v, r, payload);
      break;
    case ArchivedType::Mailbox:
      mailbox(v, r);
      break;
    case ArchivedType::Identity:
      identity(v, r);
      break;
    case ArchivedType::EmailSubmission:
      email_submission(v, r);
      break;
    case ArchivedType::SieveScript:
      sieve_script(v, r);
      break;
    case ArchivedType::FileNode:
      file_node(v, r, payload);
      break;
    case ArchivedType::TermIndex:
      term_index(v, r);
      break;
    case ArchivedType::QueuedMessage:
      queued_message(v, r);
      break;
  }
  return v.ok();
}

Result<ArchivedRoot> Archive::access(ArchivedType type) const {
  const Layout layout = layout_of(type);
  const ByteView payload = this->payload.view();
  if (version.has_check()) {
    if (payload.size() < layout.size) {
      return std::unexpected(
          Error(StoreEvent::DataCorruption)
              .details(fmt::format("Archive size mismatch, expected {} bytes but got {} bytes.", layout.size,
                                   payload.size()))
              .ctx(Key::Value, Value::from_bytes(payload))
              .caused_by(TW_TRC_LOCATION));
    }
  } else if (!validate_archived(payload, type)) {
    return std::unexpected(Error(StoreEvent::DeserializeError)
                               .ctx(Key::Value, Value::from_bytes(payload))
                               .ctx(Key::Details, Value::fixed("Archive access failed"))
                               .caused_by(TW_TRC_LOCATION)
                               .ctx(Key::Reason, Value::fixed("failed without error information")));
  }
  const std::size_t offset = payload.size() - layout.size;
  return ArchivedRoot{payload, offset, version};
}

}  // namespace v016::store
