#include <gtest/gtest.h>

#include "error_helpers.h"
#include "v1/store/archive_access.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/store.h"

namespace v1::store {
namespace {

std::expected<void, std::string> accept(ByteView) { return {}; }
std::expected<void, std::string> refuse(ByteView) { return std::unexpected(std::string("pointer out of range")); }

Archive with_form(uint8_t form, std::size_t len) {
  Archive a;
  a.form = form;
  a.payload = Bytes(len, 7);
  return a;
}

TEST(ArchiveAccess, CheckedPayloadsAreOnlyMeasured) {
  auto ok = access(with_form(1, 51), archived_root::kContactCard, refuse);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->root_offset, 0u);
  auto longer = access(with_form(0, 60), 51, refuse);
  EXPECT_EQ(longer->root_offset, 9u);
  auto short_one = access(with_form(0, 50), 51, accept);
  ASSERT_FALSE(short_one);
  EXPECT_EQ(testing::event_name(short_one.error()), "store.data-corruption");
  EXPECT_EQ(testing::context_keys(short_one.error()), (std::vector<std::string>{"details", "value", "causedBy"}));
  EXPECT_EQ(testing::text_of(short_one.error(), trc::Key::Details),
            "Archive size mismatch, expected 51 bytes but got 50 bytes.");
}

TEST(ArchiveAccess, UncheckedPayloadsAreValidated) {
  EXPECT_TRUE(access(with_form(2, 51), 51, accept));
  for (std::size_t len : {51u, 10u}) {
    auto r = access(with_form(2, len), 51, refuse);
    ASSERT_FALSE(r);
    EXPECT_EQ(testing::event_name(r.error()), "store.deserialize-error");
    EXPECT_EQ(testing::context_keys(r.error()),
              (std::vector<std::string>{"value", "details", "causedBy", "reason"}));
    EXPECT_EQ(testing::text_of(r.error(), trc::Key::Details), "Archive access failed");
  }
}

TEST(SetArchived, TrailersAndChangeIdAtCommit) {
  Store store(EphemeralStore::create());
  WriteBatch b;
  b.with_account_id(1).with_collection(11).with_document(4);
  b.log_update_document(3);
  const std::size_t before = b.bytes();
  b.set_archived(Bytes(60, 'c'), true);
  EXPECT_EQ(b.bytes() - before, 10u + 60 + 13);
  b.with_document(5);
  b.set_archived(Bytes(56, 'n'), false);
  ASSERT_TRUE(b.last_check);
  ASSERT_TRUE(store.commit(b));

  auto card = store.get_archive(ValueKey{1, 11, 4, Property{50}});
  ASSERT_TRUE(card && *card);
  EXPECT_EQ((*card)->form, 0);
  EXPECT_EQ((*card)->number, 1u);  // the change id of change-log collection 3
  EXPECT_TRUE(access(std::move(**card), archived_root::kContactCard, refuse));
  auto note = store.get_archive(ValueKey{1, 11, 5, Property{50}});
  EXPECT_EQ((*note)->form, 1);
  EXPECT_EQ((*note)->check, *b.last_check);
}

}  // namespace
}  // namespace v1::store
