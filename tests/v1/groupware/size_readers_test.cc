// The store's size tally over stored calendars, address books and file
// nodes, with the groupware readers handed to it.
#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/groupware/size_readers.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/operation.h"

namespace v1::groupware {
namespace {

// The stored value as the writer hands it to the batch.
template <class Value>
Bytes stored_value_of(Value value) {
  store::WriteBatch batch;
  EXPECT_TRUE(Value::store_archive(std::move(value), batch).has_value());
  return std::get<store::OpSetPatched>(std::get<store::OpValue>(batch.ops().back()).op).bytes;
}

TEST(V1GroupwareSizeTally, AddsTheCountedSizes) {
  Calendar cal;
  cal.name = "abcd";
  FileNode docs;
  docs.name = "Docs";
  FileNode a_txt;
  a_txt.name = "a.txt";
  a_txt.kind = FileContent{{}, 10, "text/plain", false};
  const Bytes key = support::hex("00000001");

  store::ArchivedSizeReaders readers;
  add_groupware_size_readers(readers);
  struct Case {
    uint8_t collection;
    std::vector<Bytes> values;
    uint64_t total;
  } cases[] = {
      {8, {stored_value_of(cal), stored_value_of(Calendar{})}, 108 + 104},
      {10, {stored_value_of(AddressBook{})}, 120},
      {12, {stored_value_of(docs), stored_value_of(a_txt)}, 188 + 209},
      {4, {stored_value_of(docs)}, 0},
      {3, {stored_value_of(docs)}, 0},
  };
  for (const Case& c : cases) {
    store::ArchivedSizeTally tally{c.collection};
    auto scan = store::tally_archived_sizes_closure(tally, readers);
    for (const Bytes& v : c.values) ASSERT_EQ(scan(key, v), true) << int(c.collection);
    EXPECT_EQ(tally.total_size, c.total) << int(c.collection);
    EXPECT_EQ(tally.submission_count, c.collection == 4 ? 1u : 0u);
  }
}

TEST(V1GroupwareSizeTally, FailuresEndTheScan) {
  store::ArchivedSizeReaders readers;
  add_groupware_size_readers(readers);
  const Bytes folder = stored_value_of(FileNode{});
  // A plain block of 10 payload bytes: shorter than a calendar's root.
  store::WriteBatch batch;
  batch.set_archived(Bytes(10, 0), false);
  const Bytes tiny = std::get<store::OpSet>(std::get<store::OpValue>(batch.ops().back()).op).bytes;

  struct Case {
    const char* what;
    uint8_t collection;
    Bytes key;
    Bytes value;
    std::string_view event;
  } cases[] = {
      {"a three-byte key", 12, support::hex("000001"), folder, "store.data-corruption"},
      {"a value that does not unpack", 12, support::hex("00000001"), support::hex("0102"), ""},
      {"an archive too short for its kind", 8, support::hex("00000001"), tiny, "store.data-corruption"},
      {"a collection without its reader yet", 5, support::hex("00000001"), folder, "store.unexpected-error"},
  };
  for (const Case& c : cases) {
    store::ArchivedSizeTally tally{c.collection};
    auto result = store::tally_archived_sizes_closure(tally, readers)(c.key, c.value);
    ASSERT_FALSE(result.has_value()) << c.what;
    if (!c.event.empty()) {
      EXPECT_EQ(result.error().event_type().name(), c.event) << c.what;
    }
  }
}

}  // namespace
}  // namespace v1::groupware
