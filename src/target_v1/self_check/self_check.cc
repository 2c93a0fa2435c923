#include "target_v1/self_check/self_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/hash/xxh3.h"
#include "platform/text/utf8.h"
#include "v1/email/archived_values.h"
#include "v1/store/archive.h"
#include "v1/store/codec/compress.h"
#include "v1/types/archived_string.h"

namespace target_v1::self_check {
namespace {

using v1::store::ByteView;
using v1::store::Bytes;
using v1::store::Error;

constexpr std::string_view kMailboxFixture = "mailbox";
constexpr std::string_view kKeywordsFixture = "keywords";
constexpr std::size_t kKeywordRoot = 8;
constexpr std::size_t kKeywordElement = 9;
constexpr std::size_t kKeywordCount = 1000;
constexpr uint8_t kKeywordDictionarySlot = 1;
constexpr uint8_t kMaxKeywordTag = 29;

// The stock mailbox, byte for byte.
constexpr std::array<uint8_t, 103> kStockMailbox = {
    // name: "Fixtures/Ünïcode 📬"
    0x46, 0x69, 0x78, 0x74, 0x75, 0x72, 0x65, 0x73, 0x2F, 0xC3, 0x9C, 0x6E, 0xC3, 0xAF, 0x63, 0x6F, 0x64, 0x65,
    0x20, 0xF0, 0x9F, 0x93, 0xAC,
    // subscribers 1, 2, 16909060
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01,
    // grants (7, 17), (9, 33025)
    0x07, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01, 0x81,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // root: name, parent, sort order, UID validity, subscribers, grants, role word
    0x97, 0x00, 0x00, 0x00, 0xC5, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0xEF,
    0xBE, 0xAD, 0xDE, 0xC7, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00, 0xCB, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00,
    0x00, 0x15, 0x00,
    // check value, marker
    0x86, 0xDB, 0x21, 0xDB, 0xA0};

struct KeywordEntry {
  uint8_t tag = 0;
  std::string text;  // tag 0 only
  friend bool operator==(const KeywordEntry&, const KeywordEntry&) = default;
};

v1::email::MailboxValue mailbox_fixture() {
  v1::email::MailboxValue m;
  m.name = "Fixtures/\xC3\x9Cn\xC3\xAF" "code \xF0\x9F\x93\xAC";
  m.parent_id = 7;
  m.number = 3;
  m.value = 0xDEADBEEF;
  m.list = {1, 2, 16909060};
  m.access = {{7, 17}, {9, 33025}};
  m.flags = 21;
  return m;
}

std::vector<KeywordEntry> keyword_fixture() {
  std::vector<KeywordEntry> out;
  out.reserve(kKeywordCount);
  for (std::size_t i = 0; i < kKeywordCount; ++i) {
    switch (i % 5) {
      case 0: out.push_back({1, {}}); break;
      case 1: out.push_back({3, {}}); break;
      case 2: out.push_back({0, fmt::format("$custom-keyword-{}", i)}); break;
      case 3: out.push_back({8, {}}); break;
      default: out.push_back({0, "$label/project-alpha"}); break;
    }
  }
  return out;
}

uint32_t le32_at(ByteView b, std::size_t pos) {
  return uint32_t{b[pos]} | uint32_t{b[pos + 1]} << 8 | uint32_t{b[pos + 2]} << 16 | uint32_t{b[pos + 3]} << 24;
}

uint64_t le64_at(ByteView b, std::size_t pos) { return le32_at(b, pos) | uint64_t{le32_at(b, pos + 4)} << 32; }

Error size_mismatch(std::size_t expected, ByteView payload) {
  return v1::store::with_value(
      Error(v1::trc::StoreEvent::DataCorruption)
          .details(fmt::format("Archive size mismatch, expected {} bytes but got {} bytes.", expected, payload.size())),
      payload).caused_by(TW_TRC_LOCATION);
}

Error access_failed(ByteView payload, std::string reason) {
  return v1::store::with_value(Error(v1::trc::StoreEvent::DeserializeError), payload)
      .details("Archive access failed")
      .caused_by(TW_TRC_LOCATION)
      .reason(std::move(reason));
}

V1FixtureError failed(std::string_view fixture, Direction d, Error e) {
  return {V1FixtureError::Kind::Failed, fixture, d, std::move(e)};
}

V1FixtureError mismatch(std::string_view fixture, Direction d) {
  return {V1FixtureError::Kind::Mismatch, fixture, d, std::nullopt};
}

// Claims [start, start + len) after `claimed` and before `limit`.
bool claim_part(std::size_t start, std::size_t len, std::size_t limit, std::size_t& claimed) {
  if (start < claimed || start > limit || len > limit - start) return false;
  claimed = start + len;
  return true;
}

// The position an i32le offset at `field` points to, when inside the payload.
std::optional<std::size_t> relative_target(ByteView payload, std::size_t field) {
  const auto offset = static_cast<int32_t>(le32_at(payload, field));
  const int64_t target = static_cast<int64_t>(field) + offset;
  if (target < 0 || target > static_cast<int64_t>(payload.size())) return std::nullopt;
  return static_cast<std::size_t>(target);
}

// Checks the archived mailbox in place; the error text, or none.
std::optional<std::string> validate_mailbox_archive(ByteView payload) {
  const std::size_t root = payload.size() - v1::email::kMailboxRoot;
  std::size_t claimed = 0;
  const auto name = v1::types::read_archived_string(payload, root);
  if (!name) return "mailbox name lies outside the archive";
  if (name->second > 8 && !claim_part(name->first, name->second, root, claimed)) return "mailbox name overlaps";
  if (!platform::text::is_valid_utf8(payload.subspan(name->first, name->second))) return "mailbox name is not UTF-8";
  if (payload[root + 12] > 1) return "invalid sort order tag";
  for (const auto& [field, width] : {std::pair<std::size_t, std::size_t>{21, 4}, {29, 12}}) {
    const auto start = relative_target(payload, root + field);
    const uint64_t bytes = uint64_t{le32_at(payload, root + field + 4)} * width;
    if (!start || bytes > root || !claim_part(*start, static_cast<std::size_t>(bytes), root, claimed)) {
      return fmt::format("mailbox list at root offset {} lies outside its range", field);
    }
  }
  return std::nullopt;
}

v1::email::MailboxValue read_mailbox_root(ByteView payload) {
  const std::size_t root = payload.size() - v1::email::kMailboxRoot;
  v1::email::MailboxValue m;
  const auto name = v1::types::read_archived_string(payload, root);
  m.name.assign(reinterpret_cast<const char*>(payload.data()) + name->first, name->second);
  m.parent_id = le32_at(payload, root + 8);
  if (payload[root + 12] == 1) m.number = le32_at(payload, root + 13);
  m.value = le32_at(payload, root + 17);
  const std::size_t list = *relative_target(payload, root + 21);
  for (uint32_t i = 0; i < le32_at(payload, root + 25); ++i) m.list.push_back(le32_at(payload, list + 4 * i));
  const std::size_t grants = *relative_target(payload, root + 29);
  for (uint32_t i = 0; i < le32_at(payload, root + 33); ++i) {
    m.access.push_back({le32_at(payload, grants + 12 * i), le64_at(payload, grants + 12 * i + 4)});
  }
  m.flags = static_cast<uint16_t>(payload[root + 37] | payload[root + 38] << 8);
  return m;
}

bool same_mailbox(const v1::email::MailboxValue& a, const v1::email::MailboxValue& b) {
  const auto same_access = [](const auto& x, const auto& y) { return x.account_id == y.account_id && x.rights == y.rights; };
  return a.name == b.name && a.parent_id == b.parent_id && a.number == b.number && a.value == b.value &&
         a.list == b.list && std::ranges::equal(a.access, b.access, same_access) && a.flags == b.flags;
}

std::optional<V1FixtureError> check_mailbox(ByteView stock) {
  auto unpacked = v1::store::Archive::unpack(stock);
  if (!unpacked) return failed(kMailboxFixture, Direction::Decode, std::move(unpacked.error()));
  const ByteView payload = unpacked->payload;
  if (payload.size() < v1::email::kMailboxRoot) {
    return failed(kMailboxFixture, Direction::Decode, size_mismatch(v1::email::kMailboxRoot, payload));
  }
  if (auto invalid = validate_mailbox_archive(payload)) {
    return failed(kMailboxFixture, Direction::Decode, access_failed(payload, std::move(*invalid)));
  }
  const auto fixture = mailbox_fixture();
  if (!same_mailbox(read_mailbox_root(payload), fixture)) return mismatch(kMailboxFixture, Direction::Decode);

  auto archived = v1::email::archive_value(fixture);
  if (!archived) {
    return failed(kMailboxFixture, Direction::Encode,
                  Error(v1::trc::StoreEvent::DeserializeError).caused_by(TW_TRC_LOCATION).reason(archived.error()));
  }
  Bytes stored = std::move(*archived);
  const auto check = static_cast<uint32_t>(platform::hash::xxh3_64(stored));
  for (int shift = 24; shift >= 0; shift -= 8) stored.push_back(static_cast<uint8_t>(check >> shift));
  stored.push_back(0xA0);
  if (!std::ranges::equal(stored, stock)) return mismatch(kMailboxFixture, Direction::Encode);
  return std::nullopt;
}

// Checks the archived keyword list in place; the error text, or none.
std::optional<std::string> validate_keyword_archive(ByteView payload) {
  const std::size_t root = payload.size() - kKeywordRoot;
  const auto first = relative_target(payload, root);
  const uint64_t bytes = uint64_t{le32_at(payload, root + 4)} * kKeywordElement;
  if (!first || bytes > root || *first > root || bytes > root - *first) return "keyword elements lie outside the archive";
  std::size_t claimed = 0;
  const std::size_t count = le32_at(payload, root + 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t element = *first + i * kKeywordElement;
    if (payload[element] > kMaxKeywordTag) return fmt::format("keyword {} has tag {}", i, payload[element]);
    if (payload[element] != 0) continue;
    const auto text = v1::types::read_archived_string(payload, element + 1);
    if (!text) return fmt::format("keyword {} text lies outside the archive", i);
    if (text->second > 8 && !claim_part(text->first, text->second, *first, claimed)) {
      return fmt::format("keyword {} text overlaps", i);
    }
    if (!platform::text::is_valid_utf8(payload.subspan(text->first, text->second))) {
      return fmt::format("keyword {} text is not UTF-8", i);
    }
  }
  return std::nullopt;
}

std::vector<KeywordEntry> read_keywords(ByteView payload) {
  const std::size_t root = payload.size() - kKeywordRoot;
  const std::size_t first = *relative_target(payload, root);
  std::vector<KeywordEntry> out;
  for (std::size_t i = 0; i < le32_at(payload, root + 4); ++i) {
    const std::size_t element = first + i * kKeywordElement;
    KeywordEntry e{payload[element], {}};
    if (e.tag == 0) {
      const auto text = v1::types::read_archived_string(payload, element + 1);
      e.text.assign(reinterpret_cast<const char*>(payload.data()) + text->first, text->second);
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::optional<V1FixtureError> check_keywords(ByteView stock) {
  auto unpacked = v1::store::Archive::unpack(stock);
  if (!unpacked) return failed(kKeywordsFixture, Direction::Decode, std::move(unpacked.error()));
  const ByteView payload = unpacked->payload;
  if (payload.size() < kKeywordRoot) {
    return failed(kKeywordsFixture, Direction::Decode, size_mismatch(kKeywordRoot, payload));
  }
  if (auto invalid = validate_keyword_archive(payload)) {
    return failed(kKeywordsFixture, Direction::Decode, access_failed(payload, std::move(*invalid)));
  }
  if (read_keywords(payload) != keyword_fixture()) return mismatch(kKeywordsFixture, Direction::Decode);

  auto encoded = encode_keyword_fixture();
  if (!encoded) return failed(kKeywordsFixture, Direction::Encode, std::move(encoded.error()));
  if (!std::ranges::equal(*encoded, stock)) return mismatch(kKeywordsFixture, Direction::Encode);
  return std::nullopt;
}

}  // namespace

std::string V1FixtureError::to_string() const {
  const std::string_view word = direction == Direction::Decode ? "decode" : "encode";
  if (kind == Kind::Failed) {
    return fmt::format("v1 fixture {} failed to {}: {}", fixture, word, error ? error->to_string() : std::string());
  }
  return fmt::format("v1 fixture {}, does not match the stock v1 encoding after {}", fixture, word);
}

v1::store::ByteView stock_v1_mailbox() { return kStockMailbox; }

Bytes keyword_fixture_payload() {
  const auto fixture = keyword_fixture();
  Bytes out;
  std::vector<std::size_t> text_pos;
  for (const auto& e : fixture) {
    text_pos.push_back(out.size());
    out.insert(out.end(), e.text.begin(), e.text.end());
  }
  const std::size_t elements = out.size();
  for (std::size_t i = 0; i < fixture.size(); ++i) {
    out.push_back(fixture[i].tag);
    if (fixture[i].tag == 0) {
      // Texts of the fixture fit the archive, so the writer cannot fail.
      (void)v1::types::put_archived_string(out, fixture[i].text, out.size(), text_pos[i]);
    } else {
      out.insert(out.end(), v1::types::kArchivedStringSize, 0x00);
    }
  }
  const auto offset = static_cast<uint32_t>(static_cast<int32_t>(elements) - static_cast<int32_t>(out.size()));
  const auto count = static_cast<uint32_t>(fixture.size());
  for (const uint32_t word : {offset, count}) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
  }
  return out;
}

v1::store::Result<Bytes> encode_keyword_fixture() {
  Bytes payload = keyword_fixture_payload();
  auto frame = v1::store::codec::compress::zstd_compress(kKeywordDictionarySlot, payload, 1);
  if (!frame) return std::unexpected(Error(v1::trc::StoreEvent::UnexpectedError).caused_by(TW_TRC_LOCATION).reason(frame.error()));
  if (frame->size() < payload.size()) {
    frame->push_back(0xA8);
    return std::move(*frame);
  }
  const auto check = static_cast<uint32_t>(platform::hash::xxh3_64(payload));
  for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(static_cast<uint8_t>(check >> shift));
  payload.push_back(0xA0);
  return payload;
}

std::optional<V1FixtureError> check_fixtures(ByteView mailbox, ByteView keywords) {
  if (auto failure = check_mailbox(mailbox)) return failure;
  return check_keywords(keywords);
}

std::optional<V1FixtureError> v1_archive_round_trip() { return check_mailbox(stock_v1_mailbox()); }

std::string_view keywords_not_checked() {
  return "v1 fixture keywords not checked: its stock stored form is compressed against the v1 store's built-in "
         "compression dictionary 40287, whose content is not available to this program";
}

}  // namespace target_v1::self_check
