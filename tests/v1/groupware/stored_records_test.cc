// Checks and size fields of stored calendar event, contact card and event
// notification records, and the size tally over them. The records are
// written out byte by byte from their layouts (stored_records.h).
#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/groupware/size_readers.h"
#include "v1/groupware/stored_records.h"
#include "v1/store/operation.h"

namespace v1::groupware {
namespace {

using support::hex;
using support::text_bytes;

Bytes record_bytes(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An event record: the display name "Team meeting" (out of line at 0),
// one name ("a.ics", calendar 7) at 12, then the root at 24: names (-12,
// 1), UID "uid-1", display name present (length 12, offset -41), twelve
// range bytes, created and modified, size 1234, change hash, flags, no
// schedule tag.
Bytes sized_event_record() {
  return record_bytes({text_bytes("Team meeting"), hex("612e696373ffffff 07000000"),
                 hex("f4ffffff 01000000  7569642d31ffffff  01 8c000000 d7ffffff"), Bytes(28, 0),
                 hex("d2040000 00000000 0000 00 00000000")});
}

// A card record: one name ("c.vcf", address book 3), then the root at 12:
// names (-12, 1), UID "u", no display name, created and modified, size 42,
// change hash, flags.
Bytes sized_card_record() {
  return record_bytes({hex("632e766366ffffff 03000000"), hex("f4ffffff 01000000  75ffffffffffffff"), Bytes(9, 0),
                 Bytes(16, 0), hex("2a000000 00000000 0000")});
}

// A notification record (root only): event id 9, changed by the text
// "bob", two empty lists, created and modified, size 100, four bytes,
// flags.
Bytes sized_notification_record() {
  return record_bytes({hex("01 09000000  01 626f62ffffffffff  00000000 00000000  00000000 00000000"), Bytes(16, 0),
                 hex("64000000 00000000 0000")});
}

Bytes patched(Bytes record, std::size_t at, std::string_view bytes) {
  const Bytes b = hex(bytes);
  std::copy(b.begin(), b.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
  return record;
}

// The stored value as the record writers hand it to the batch.
Bytes stored_record_value(Bytes payload) {
  store::WriteBatch batch;
  batch.set_archived(std::move(payload), true);
  const auto& op = std::get<store::OpValue>(batch.ops().back()).op;
  if (const auto* p = std::get_if<store::OpSetPatched>(&op)) return p->bytes;
  return std::get<store::OpSet>(op).bytes;
}

TEST(V1StoredRecords, SizesOfWellFormedRecords) {
  ASSERT_EQ(sized_event_record().size(), 24u + kEventRecordRootSize);
  ASSERT_EQ(sized_card_record().size(), 12u + kCardRecordRootSize);
  ASSERT_EQ(sized_notification_record().size(), kNotificationRecordRootSize);
  EXPECT_EQ(stored_event_record_size(sized_event_record()), 1234u);
  EXPECT_EQ(stored_card_record_size(sized_card_record()), 42u);
  EXPECT_EQ(stored_notification_record_size(sized_notification_record()), 100u);
  // A schedule tag present, a notification changed by an account.
  EXPECT_EQ(stored_event_record_size(patched(sized_event_record(), 24 + 63, "01 05000000")), 1234u);
  EXPECT_EQ(stored_notification_record_size(patched(sized_notification_record(), 5, "00 05000000 00000000")), 100u);
}

TEST(V1StoredRecords, Refusals) {
  using Size = std::expected<uint32_t, std::string> (*)(ByteView);
  struct Case {
    const char* what;
    Size read;
    Bytes record;
    std::string_view reason;
  } cases[] = {
      {"an event record shorter than its root", stored_event_record_size, Bytes(67, 0), "root record out of bounds"},
      {"two names where one fits", stored_event_record_size, patched(sized_event_record(), 28, "02"),
       "name list out of bounds"},
      {"a UID beyond the archive", stored_event_record_size, patched(sized_event_record(), 32, "8c000000 10000000"),
       "invalid UID text"},
      {"a display name tag 2", stored_event_record_size, patched(sized_event_record(), 40, "02"), "invalid display name"},
      {"a schedule tag 2", stored_event_record_size, patched(sized_event_record(), 24 + 63, "02"), "invalid schedule tag"},
      {"a name that is not UTF-8", stored_card_record_size, patched(sized_card_record(), 0, "c328"), "invalid name text"},
      {"a card record shorter than its root", stored_card_record_size, Bytes(50, 0), "root record out of bounds"},
      {"an event id tag 2", stored_notification_record_size, patched(sized_notification_record(), 0, "02"),
       "invalid event id"},
      {"a changed-by tag 2", stored_notification_record_size, patched(sized_notification_record(), 5, "02"),
       "invalid changed-by tag"},
      {"a list after its field", stored_notification_record_size, patched(sized_notification_record(), 14, "04000000 01"),
       "list out of bounds"},
  };
  for (const Case& c : cases) {
    auto size = c.read(c.record);
    ASSERT_FALSE(size.has_value()) << c.what;
    EXPECT_EQ(size.error(), c.reason) << c.what;
  }
}

TEST(V1StoredRecords, SizeTally) {
  store::ArchivedSizeReaders readers;
  add_groupware_size_readers(readers);
  const Bytes key = hex("00000001");
  struct Case {
    uint8_t collection;
    std::vector<Bytes> values;
    uint64_t total;
    uint64_t events;
    uint64_t notifications;
  } cases[] = {
      {9, {stored_record_value(sized_event_record()), stored_record_value(sized_event_record())}, 2468, 2, 0},
      {11, {stored_record_value(sized_card_record())}, 42, 0, 0},
      {13, {stored_record_value(sized_notification_record())}, 100, 0, 1},
  };
  for (const Case& c : cases) {
    store::ArchivedSizeTally tally{c.collection};
    auto scan = store::tally_archived_sizes_closure(tally, readers);
    for (const Bytes& v : c.values) ASSERT_EQ(scan(key, v), true) << int(c.collection);
    EXPECT_EQ(tally.total_size, c.total) << int(c.collection);
    EXPECT_EQ(tally.event_count, c.events) << int(c.collection);
    EXPECT_EQ(tally.notification_count, c.notifications) << int(c.collection);
  }
  // A record that does not check ends the scan as data corruption.
  for (uint8_t collection : {9, 11, 13}) {
    store::ArchivedSizeTally tally{collection};
    auto result = store::tally_archived_sizes_closure(tally, readers)(key, stored_record_value(Bytes(40, 0x7F)));
    ASSERT_FALSE(result.has_value()) << int(collection);
    EXPECT_EQ(result.error().event_type().name(), "store.data-corruption") << int(collection);
  }
}

}  // namespace
}  // namespace v1::groupware
