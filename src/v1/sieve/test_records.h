// The records of the tests a script's `if`, `elsif` and `while` carry, one per
// test word, as the test grammar builds them and the emitter writes them.
// Every record but TestInvalid ends with `is_not`, false when built and set
// when the test stands under `not`. Every field has a default, so a record
// can be written with its leading fields only. The numbers of the
// enumerations below are written into compiled programs and must not change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "v1/sieve/capability.h"
#include "v1/sieve/match_type.h"
#include "v1/sieve/value.h"

namespace v1::sieve {

enum class MimeOptsKind : std::uint8_t { Type = 0, Subtype, ContentType, Param, None };
struct MimeOpts {
  MimeOptsKind kind = MimeOptsKind::None;
  std::vector<Value> params{};  // Param
  friend bool operator==(const MimeOpts&, const MimeOpts&) = default;
};

struct TestTrue {
  friend bool operator==(const TestTrue&, const TestTrue&) = default;
};
struct TestFalse {
  friend bool operator==(const TestFalse&, const TestFalse&) = default;
};

struct TestAddress {
  std::vector<Value> header_list{};
  std::vector<Value> key_list{};
  AddressPart address_part = AddressPart::All;
  MatchType match_type{};
  Comparator comparator{};
  std::optional<std::int32_t> index{};
  bool mime_anychild = false;
  bool is_not = false;
  friend bool operator==(const TestAddress&, const TestAddress&) = default;
};

struct TestEnvelope {
  std::optional<std::int64_t> zone{};  // seconds east of UTC
  Comparator comparator{};
  MatchType match_type{};
  AddressPart address_part = AddressPart::All;
  std::vector<EnvelopeField> envelope_list{};  // each field once, in order of first mention
  std::vector<Value> key_list{};
  bool is_not = false;
  friend bool operator==(const TestEnvelope&, const TestEnvelope&) = default;
};

struct TestExists {
  std::vector<Value> header_list{};
  bool mime_anychild = false;
  bool is_not = false;
  friend bool operator==(const TestExists&, const TestExists&) = default;
};

struct TestHeader {
  std::optional<std::int32_t> index{};
  Comparator comparator{};
  MimeOpts mime_opts{};
  MatchType match_type{};
  std::vector<Value> header_list{};
  std::vector<Value> key_list{};
  bool mime_anychild = false;
  bool is_not = false;
  friend bool operator==(const TestHeader&, const TestHeader&) = default;
};

struct TestSize {
  bool over = false;  // :over, else :under
  std::uint64_t limit = 0;
  bool is_not = false;
  friend bool operator==(const TestSize&, const TestSize&) = default;
};

// A test word the grammar does not know: its name as written and where.
struct TestInvalid {
  std::string name{};
  std::uint32_t line_num = 0;
  std::uint32_t line_pos = 0;
  friend bool operator==(const TestInvalid&, const TestInvalid&) = default;
};

enum class BodyTransform : std::uint8_t { Raw = 0, Content = 1, Text = 2 };
struct TestBody {
  std::vector<Value> key_list{};
  BodyTransform body_transform = BodyTransform::Text;
  std::vector<Value> content_types{};  // Content
  MatchType match_type{};
  Comparator comparator{};
  bool subject = false;
  bool is_not = false;
  friend bool operator==(const TestBody&, const TestBody&) = default;
};

struct TestConvert {
  Value from_media_type{};
  Value to_media_type{};
  std::vector<Value> transcoding_params{};
  bool is_not = false;
  friend bool operator==(const TestConvert&, const TestConvert&) = default;
};

enum class DatePart : std::uint8_t {
  Year = 0, Month, Day, Date, Julian, Hour, Minute, Second, Time, Iso8601, Std11, Zone, Weekday,
};
// The zone of the date test: an offset (`zone_offset`), the date's own zone,
// or the local zone.
enum class DateZone : std::uint8_t { Time = 0, Original = 1, Local = 2 };

struct TestDate {
  Value header_name{};
  DatePart date_part = DatePart::Year;
  std::vector<Value> key_list{};
  MatchType match_type{};
  Comparator comparator{};
  DateZone zone = DateZone::Local;
  std::int64_t zone_offset = 0;  // Time: seconds east of UTC
  std::optional<std::int32_t> index{};
  bool mime_anychild = false;
  bool is_not = false;
  friend bool operator==(const TestDate&, const TestDate&) = default;
};

struct TestCurrentDate {
  DatePart date_part = DatePart::Year;
  std::vector<Value> key_list{};
  MatchType match_type{};
  Comparator comparator{};
  std::optional<std::int64_t> zone{};
  bool is_not = false;
  friend bool operator==(const TestCurrentDate&, const TestCurrentDate&) = default;
};

// What identifies a message for the duplicate test: a header's value, a
// given identifier (both in `identifier`), or the message id.
enum class DupMatch : std::uint8_t { Header = 0, UniqueId = 1, Default = 2 };
struct TestDuplicate {
  std::optional<std::uint64_t> seconds{};
  DupMatch dup_match = DupMatch::Default;
  std::optional<Value> identifier{};  // Header and UniqueId
  std::optional<Value> handle{};
  bool last = false;
  bool is_not = false;
  friend bool operator==(const TestDuplicate&, const TestDuplicate&) = default;
};

struct TestString {
  MatchType match_type{};
  Comparator comparator{};
  std::vector<Value> source{};
  std::vector<Value> key_list{};
  bool is_not = false;
  friend bool operator==(const TestString&, const TestString&) = default;
};

// Laid out as TestString; `source` is the one environment item, lower-cased.
struct TestEnvironment {
  MatchType match_type{};
  Comparator comparator{};
  std::vector<Value> source{};
  std::vector<Value> key_list{};
  bool is_not = false;
  friend bool operator==(const TestEnvironment&, const TestEnvironment&) = default;
};

struct TestNotifyMethodCapability {
  Value notification_uri{};
  Value notification_capability{};
  Comparator comparator{};
  MatchType match_type{};
  std::vector<Value> key_list{};
  bool is_not = false;
  friend bool operator==(const TestNotifyMethodCapability&, const TestNotifyMethodCapability&) = default;
};

struct TestValidNotifyMethod {
  std::vector<Value> notification_uris{};
  bool is_not = false;
  friend bool operator==(const TestValidNotifyMethod&, const TestValidNotifyMethod&) = default;
};

struct TestValidExtList {
  std::vector<Value> list_names{};
  bool is_not = false;
  friend bool operator==(const TestValidExtList&, const TestValidExtList&) = default;
};

struct TestIhave {
  std::vector<Capability> capabilities{};
  bool is_not = false;
  friend bool operator==(const TestIhave&, const TestIhave&) = default;
};

struct TestHasFlag {
  Comparator comparator{};
  MatchType match_type{};
  std::vector<Variable> variable_list{};  // empty: the message's own flags
  std::vector<Value> key_list{};
  bool is_not = false;
  friend bool operator==(const TestHasFlag&, const TestHasFlag&) = default;
};

struct TestMailboxExists {
  std::vector<Value> mailbox_names{};
  bool is_not = false;
  friend bool operator==(const TestMailboxExists&, const TestMailboxExists&) = default;
};

// metadata (with a mailbox) and servermetadata (without).
struct TestMetadata {
  std::optional<Value> mailbox{};
  Value annotation{};
  Comparator comparator{};
  MatchType match_type{};
  std::vector<Value> key_list{};
  bool is_not = false;
  friend bool operator==(const TestMetadata&, const TestMetadata&) = default;
};

// metadataexists (with a mailbox) and servermetadataexists (without).
struct TestMetadataExists {
  std::optional<Value> mailbox{};
  std::vector<Value> annotation_names{};
  bool is_not = false;
  friend bool operator==(const TestMetadataExists&, const TestMetadataExists&) = default;
};

struct TestMailboxIdExists {
  std::vector<Value> mailbox_ids{};
  bool is_not = false;
  friend bool operator==(const TestMailboxIdExists&, const TestMailboxIdExists&) = default;
};

struct TestSpamTest {
  Value value{};
  Comparator comparator{};
  MatchType match_type{};
  bool percent = false;
  bool is_not = false;
  friend bool operator==(const TestSpamTest&, const TestSpamTest&) = default;
};

struct TestVirusTest {
  Value value{};
  Comparator comparator{};
  MatchType match_type{};
  bool is_not = false;
  friend bool operator==(const TestVirusTest&, const TestVirusTest&) = default;
};

struct TestSpecialUseExists {
  std::optional<Value> mailbox{};
  std::vector<Value> attributes{};
  bool is_not = false;
  friend bool operator==(const TestSpecialUseExists&, const TestSpecialUseExists&) = default;
};

}  // namespace v1::sieve
