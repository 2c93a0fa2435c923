// The scan callbacks that collect blob hashes and message sizes, with stand-in
// readers of the archived types: they are called straight, row by row.
#include <gtest/gtest.h>

#include "error_helpers.h"
#include "v1/store/scan_callbacks.h"

namespace v1::store {
namespace {

BlobHash hash_of(uint8_t b) {
  BlobHash h{};
  h.fill(b);
  return h;
}

// Stand-in archived type: payload `0x00` holds no blob, `0x01 h` holds the
// hash h*32, anything else does not validate.
Result<std::optional<BlobHash>> read_fake(const Archive& a) {
  if (a.payload.size() == 1 && a.payload[0] == 0) return std::nullopt;
  if (a.payload.size() == 2 && a.payload[0] == 1) return hash_of(a.payload[1]);
  return std::unexpected(Error(trc::StoreEvent::DataCorruption).details("fake"));
}

// `payload check:4be 0xA0`
Bytes stored(Bytes payload) { return *Archive::seal(std::move(payload), 1 << 20); }

// A message metadata row: the stored archive, its length (4le) and `marker`.
Bytes metadata_row(Bytes payload, uint8_t marker = 0x80) {
  Bytes row = stored(std::move(payload));
  const auto n = static_cast<uint32_t>(row.size());
  for (int i = 0; i < 4; ++i) row.push_back(static_cast<uint8_t>(n >> (8 * i)));
  row.push_back(marker);
  return row;
}

const Bytes kKey7{0, 0, 0, 1, 12, 50, 0, 0, 0, 7};
const Bytes kKey8{0, 0, 0, 1, 12, 50, 0, 0, 0, 8};

TEST(ArchivedValuesClosure, FileNodesWithoutContentCountButPushNothing) {
  const ArchivedBlobReaders readers{read_fake, [](const Archive&) -> Result<std::optional<BlobHash>> {
                                      return std::unexpected(Error(trc::StoreEvent::DataCorruption));
                                    }, {}};
  BlobHashPage page;
  page.limit = 2;
  auto fn = archived_values_closure(page, 12, readers);
  EXPECT_EQ(fn(kKey7, stored({0x00})), true);
  EXPECT_EQ(fn(kKey8, stored({0x01, 0xAB})), false);  // the second row reaches the limit
  EXPECT_EQ(page.last_id, 8u);
  EXPECT_EQ(page.seen, 2u);
  EXPECT_EQ(page.hashes, (std::vector<std::pair<uint32_t, BlobHash>>{{8, hash_of(0xAB)}}));
}

TEST(ArchivedValuesClosure, OtherCollectionsReadSieveScriptsWithoutLimit) {
  const ArchivedBlobReaders readers{{}, read_fake, {}};
  BlobHashPage page;
  auto fn = archived_values_closure(page, 5, readers);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fn(kKey7, stored({0x01, 0x01})), true);
  EXPECT_EQ(page.hashes.size(), 3u);

  // A value that does not unpack, one that does not validate, a short key.
  auto bad_marker = fn(kKey7, Bytes{1, 2, 3, 0x00});
  ASSERT_FALSE(bad_marker);
  EXPECT_EQ(testing::event_name(bad_marker.error()), "store.data-corruption");
  auto invalid = fn(kKey8, stored({0x07}));
  ASSERT_FALSE(invalid);
  EXPECT_EQ(testing::text_of(invalid.error(), trc::Key::Details), "fake");
  EXPECT_EQ(page.last_id, 8u);
  auto short_key = fn(Bytes{0, 0, 1}, stored({0x00}));
  ASSERT_FALSE(short_key);
  EXPECT_EQ(testing::event_name(short_key.error()), "store.data-corruption");
  EXPECT_EQ(page.seen, 3u);
}

TEST(MessageMetadataClosure, TrailerChecks) {
  const ArchivedBlobReaders readers{{}, {}, read_fake};
  BlobHashPage page;
  auto fn = message_metadata_closure(page, readers);
  EXPECT_EQ(fn(kKey7, metadata_row({0x01, 0x11})), true);
  EXPECT_EQ(fn(kKey8, metadata_row({0x01, 0x22}, 0x81)), true);
  EXPECT_EQ(page.hashes, (std::vector<std::pair<uint32_t, BlobHash>>{{7, hash_of(0x11)}, {8, hash_of(0x22)}}));

  Bytes too_long = metadata_row({0x01, 0x33});
  too_long[too_long.size() - 5] += 1;  // length = value length - 4
  struct Case {
    const char* name;
    Bytes value;
  };
  const Case bad[] = {
      {"marker 0x82", metadata_row({0x01, 0x33}, 0x82)},
      {"length past the trailer", too_long},
      {"shorter than a trailer", Bytes{0, 0, 0, 0x80}},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    auto r = fn(kKey7, c.value);
    ASSERT_FALSE(r);
    EXPECT_EQ(testing::event_name(r.error()), "store.data-corruption");
    EXPECT_EQ(testing::context_keys(r.error()), (std::vector<std::string>{"details", "causedBy"}));
    EXPECT_EQ(testing::text_of(r.error(), trc::Key::Details), "Invalid message metadata row");
  }
  EXPECT_EQ(page.seen, 2u);
}

TEST(TallyMessageSizesClosure, AddsSizesAndFailsOnBadRows) {
  uint64_t total = 0;
  uint64_t count = 0;
  const MessageSizeReader size_of = [](ByteView v) -> Result<uint32_t> {
    if (v.size() != 1) return std::unexpected(Error(trc::StoreEvent::DataCorruption));
    return uint32_t{v[0]} * 1000;
  };
  auto fn = tally_message_sizes_closure(total, count, size_of);
  EXPECT_EQ(fn(Bytes{0, 0, 0, 4}, Bytes{3}), true);  // a key of exactly four bytes
  EXPECT_EQ(fn(kKey7, Bytes{200}), true);
  EXPECT_EQ(total, 203000u);
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(fn(kKey7, Bytes{1, 2}));
  EXPECT_FALSE(fn(Bytes{0, 0, 4}, Bytes{1}));
  EXPECT_EQ(count, 2u);
}

}  // namespace
}  // namespace v1::store
