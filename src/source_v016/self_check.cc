// The version 0.16 value self-check.
#include "source_v016/self_check.h"

#include <fmt/format.h>

#include "platform/codec/fixed.h"
#include "platform/text/utf8.h"
#include "source_v016/records.h"
#include "v016/store/archive.h"
#include "v016/store/archived_mail.h"
#include "v016/trc/event_ids.h"
#include "v016/types/keyword.h"

namespace source_v016 {
namespace {

using platform::codec::decode_fixed_le;
using v016::store::ByteView;

constexpr std::size_t kMailboxRoot = 44;
constexpr std::size_t kKeywordRoot = 8;

// The items of a list field: where they start and how many bytes they
// take, when they lie inside [0, limit) at the alignment.
std::optional<std::pair<std::size_t, std::size_t>> list_range(ByteView payload, std::size_t field,
                                                              std::size_t item_size, std::size_t align,
                                                              std::size_t limit) {
  const int64_t start = static_cast<int64_t>(field) + decode_fixed_le<int32_t>(payload.data() + field);
  const uint64_t bytes = uint64_t{decode_fixed_le<uint32_t>(payload.data() + field + 4)} * item_size;
  if (start < 0 || static_cast<uint64_t>(start) % align != 0 || static_cast<uint64_t>(start) > limit ||
      limit - static_cast<uint64_t>(start) < bytes) {
    return std::nullopt;
  }
  return std::pair{static_cast<std::size_t>(start), static_cast<std::size_t>(bytes)};
}

std::optional<FixtureFailure> mismatch(const char* fixture, FixtureFailure::Step step = FixtureFailure::Step::Decode) {
  return FixtureFailure{FixtureFailure::Kind::Mismatch, step, fixture, std::nullopt};
}

std::optional<FixtureFailure> failed(const char* fixture, FixtureFailure::Step step, v016::store::Error error) {
  return FixtureFailure{FixtureFailure::Kind::Failed, step, fixture, std::move(error)};
}

v016::store::Error access_failed() {
  return v016::store::Error(v016::trc::StoreEvent::DeserializeError).details("Archive access failed");
}

v016::store::Mailbox mailbox_fixture() {
  v016::store::Mailbox m;
  m.name = "Fixtures/\xC3\x9Cn\xC3\xAF" "code \xF0\x9F\x93\xAC";
  m.role = 4;
  m.parent = 7;
  m.sort_order = 3;
  m.uid_validity = 0xDEADBEEF;
  m.subscribers = {1, 2, 0x01020304};
  m.acl = {{7, 17}, {9, 33025}};
  return m;
}

// Step 4 and 5: the in-memory fixture encodes to the stock bytes.
std::optional<FixtureFailure> check_encoding(const char* fixture, v016::store::Result<v016::store::Bytes> encoded,
                                             const v016::store::Bytes& stock) {
  if (!encoded) return failed(fixture, FixtureFailure::Step::Encode, std::move(encoded.error()));
  if (*encoded != stock) return mismatch(fixture, FixtureFailure::Step::Encode);
  return std::nullopt;
}

std::optional<FixtureFailure> check_keyword_fixture() {
  constexpr const char* kFixture = "keywords";
  auto archive = v016::store::Archive::unpack(keyword_fixture_bytes());
  if (!archive) return failed(kFixture, FixtureFailure::Step::Decode, std::move(archive.error()));
  const ByteView payload(archive->payload.data(), archive->payload.size());
  auto root = validate_keyword_list(payload);
  if (!root) return failed(kFixture, FixtureFailure::Step::Decode, access_failed());
  const auto want = keyword_fixture();
  auto items = list_range(payload, *root, 12, 4, *root);
  if (!items || items->second != want.size() * 12) return mismatch(kFixture);
  for (std::size_t i = 0; i < want.size(); ++i) {
    auto keyword = v016::types::Keyword::from_archived(payload, items->first + 12 * i);
    if (!keyword || *keyword != want[i]) return mismatch(kFixture);
  }
  return check_encoding(kFixture, v016::store::encode_keyword_list(want), keyword_fixture_bytes());
}

}  // namespace

std::string FixtureFailure::to_string() const {
  const char* step_name = step == Step::Decode ? "decode" : "encode";
  if (kind == Kind::Mismatch) {
    return fmt::format("v0.16 fixture {} does not match the stock v0.16.27 encoding after {}", fixture, step_name);
  }
  return fmt::format("v0.16 fixture {} failed to {}: {}", fixture, step_name, error ? error->to_string() : "");
}

const v016::store::Bytes& mailbox_fixture_bytes() {
  static const v016::store::Bytes bytes = {
      0x46, 0x69, 0x78, 0x74, 0x75, 0x72, 0x65, 0x73, 0x2F, 0xC3, 0x9C, 0x6E, 0xC3, 0xAF, 0x63, 0x6F,
      0x64, 0x65, 0x20, 0xF0, 0x9F, 0x93, 0xAC, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
      0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x01, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x97, 0x00, 0x00, 0x00, 0xB8, 0xFF, 0xFF, 0xFF,
      0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
      0xEF, 0xBE, 0xAD, 0xDE, 0xB4, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00, 0xBC, 0xFF, 0xFF, 0xFF,
      0x02, 0x00, 0x00, 0x00, 0x0B, 0xC2, 0xEF, 0x46, 0xA0};
  return bytes;
}

std::optional<std::size_t> validate_mailbox_fixture(ByteView payload) {
  if (payload.size() < kMailboxRoot) return std::nullopt;
  const std::size_t r = payload.size() - kMailboxRoot;
  if (r % 4 != 0) return std::nullopt;
  auto name = records::archived_text(payload, r);
  if (!name) return std::nullopt;
  if ((payload[r] & 0xC0) == 0x80) {
    // An out-of-line name lies before the root.
    const int64_t start = static_cast<int64_t>(r) + decode_fixed_le<int32_t>(payload.data() + r + 4);
    if (static_cast<uint64_t>(start) + name->size() > r) return std::nullopt;
  }
  if (payload[r + 8] > 11 || payload[r + 16] > 1) return std::nullopt;
  auto subscribers = list_range(payload, r + 28, 4, 4, r);
  if (!subscribers) return std::nullopt;
  auto acl = list_range(payload, r + 36, 16, 8, r);
  if (!acl || acl->first < subscribers->first + subscribers->second) return std::nullopt;
  return r;
}

std::optional<std::size_t> validate_keyword_list(ByteView payload) {
  if (payload.size() < kKeywordRoot) return std::nullopt;
  const std::size_t r = payload.size() - kKeywordRoot;
  if (r % 4 != 0) return std::nullopt;
  auto items = list_range(payload, r, 12, 4, r);
  if (!items) return std::nullopt;
  for (std::size_t at = items->first; at < items->first + items->second; at += 12) {
    const uint8_t tag = payload[at];
    if (tag > 29) return std::nullopt;
    if (tag == 0) {
      const int64_t start = static_cast<int64_t>(at + 4) + decode_fixed_le<int32_t>(payload.data() + at + 4);
      const uint32_t length = decode_fixed_le<uint32_t>(payload.data() + at + 8);
      if (start < 0 || static_cast<uint64_t>(start) > r || r - static_cast<uint64_t>(start) < length) {
        return std::nullopt;
      }
      if (!platform::text::is_valid_utf8(payload.subspan(static_cast<std::size_t>(start), length))) {
        return std::nullopt;
      }
    }
  }
  return r;
}

std::vector<v016::types::Keyword> keyword_fixture() {
  using v016::types::Keyword;
  std::vector<Keyword> out;
  out.reserve(1000);
  for (int i = 0; i < 1000; ++i) {
    switch (i % 5) {
      case 0: out.push_back(Keyword::known(1)); break;
      case 1: out.push_back(Keyword::known(3)); break;
      case 2: out.push_back(Keyword::other("$custom-keyword-" + std::to_string(i))); break;
      case 3: out.push_back(Keyword::known(8)); break;
      default: out.push_back(Keyword::other("$label/project-alpha")); break;
    }
  }
  return out;
}

namespace {

std::optional<FixtureFailure> check_mailbox_fixture() {
  auto archive = v016::store::Archive::unpack(mailbox_fixture_bytes());
  if (!archive) return failed("mailbox", FixtureFailure::Step::Decode, std::move(archive.error()));
  const ByteView payload(archive->payload.data(), archive->payload.size());
  auto root = validate_mailbox_fixture(payload);
  if (!root) return failed("mailbox", FixtureFailure::Step::Decode, access_failed());
  const uint8_t* d = payload.data() + *root;
  auto subscribers = list_range(payload, *root + 28, 4, 4, *root);
  auto acl = list_range(payload, *root + 36, 16, 8, *root);
  auto name = records::archived_text(payload, *root);
  const std::string want_name = "Fixtures/\xC3\x9Cn\xC3\xAF" "code \xF0\x9F\x93\xAC";
  if (!name || *name != want_name || d[8] != 4 || decode_fixed_le<uint32_t>(d + 12) != 7 || d[16] != 1 ||
      decode_fixed_le<uint32_t>(d + 20) != 3 || decode_fixed_le<uint32_t>(d + 24) != 0xDEADBEEF) {
    return mismatch("mailbox");
  }
  const uint32_t want_subscribers[] = {1, 2, 0x01020304};
  if (subscribers->second != sizeof(want_subscribers)) return mismatch("mailbox");
  for (std::size_t i = 0; i < 3; ++i) {
    if (decode_fixed_le<uint32_t>(payload.data() + subscribers->first + 4 * i) != want_subscribers[i]) {
      return mismatch("mailbox");
    }
  }
  const std::pair<uint32_t, uint64_t> want_acl[] = {{7, 17}, {9, 33025}};
  if (acl->second != 32) return mismatch("mailbox");
  for (std::size_t i = 0; i < 2; ++i) {
    const uint8_t* e = payload.data() + acl->first + 16 * i;
    if (decode_fixed_le<uint32_t>(e) != want_acl[i].first || decode_fixed_le<uint64_t>(e + 8) != want_acl[i].second) {
      return mismatch("mailbox");
    }
  }
  return check_encoding("mailbox", v016::store::encode_mailbox(mailbox_fixture()), mailbox_fixture_bytes());
}

}  // namespace

std::optional<FixtureFailure> v016_archive_round_trip() {
  if (auto mailbox = check_mailbox_fixture()) return mailbox;
  return check_keyword_fixture();
}

}  // namespace source_v016
