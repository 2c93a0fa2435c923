#include "v1/common/storage/metadata.h"

#include <gtest/gtest.h>

namespace v1::common::storage {
namespace {

using namespace v1::store;

TEST(Metadata, ReadTrailer) {
  struct Case {
    std::vector<std::uint8_t> value;
    MetadataEntry entry;
  };
  const Case cases[] = {
      {{0x01, 0x00, 0x00, 0x01, 0x02, 0x80}, {1, 258, 0, 6}},
      {{0xAA, 0xDE, 0xAD, 0xBE, 0xEF, 0xA0}, {1, 0xDEADBEEF, 0, 6}},
      {{0x01, 0x02, 0x03, 0x04}, {0, 0, 0, 4}},
      {{}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_trailer(c.value), c.entry) << c.value.size();
}

TEST(Metadata, TrailerOfTheStoresArchivedValue) {
  WriteBatch batch;
  batch.with_account_id(1).with_collection(2).with_document(3);
  batch.set_archived({'a', 'b', 'c'}, false);
  const auto& op = std::get<OpValue>(batch.ops().back());
  MetadataEntry entry = read_trailer(std::get<OpSet>(op.op).bytes);
  EXPECT_EQ(entry.has_check, 1u);
  EXPECT_EQ(entry.check, *batch.last_check);
  EXPECT_EQ(entry.size, 8u);
}

TEST(Metadata, ClearDocumentMetadata) {
  for (std::uint32_t has_check : {0u, 1u}) {
    WriteBatch batch;
    batch.with_account_id(1).with_collection(2);
    std::size_t before = batch.ops().size();
    clear_document_metadata(batch, {has_check, 258, 9, 6});
    const auto& ops = batch.ops();
    ASSERT_EQ(ops.size() - before, 2u + has_check);
    EXPECT_EQ(std::get<OpDocumentId>(ops[before]).document, DocumentRef::literal(9));
    if (has_check) {
      const auto& a = std::get<OpAssertValue>(ops[before + 1]);
      EXPECT_EQ(a.value_class, kMetadataClass);
      EXPECT_EQ(a.assertion, AssertValue::archive_check(258, AssertValue::ArchiveForm::Plain));
    }
    const auto& cleared = std::get<OpValue>(ops.back());
    EXPECT_EQ(cleared.value_class, kMetadataClass);
    EXPECT_TRUE(std::holds_alternative<OpClear>(cleared.op));
  }
}

TEST(Metadata, PropertyKey) {
  EXPECT_EQ(property_key(0x01020304, 5, 50, 0x0A0B0C0D),
            (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x32, 0x0A, 0x0B, 0x0C, 0x0D}));
}

}  // namespace
}  // namespace v1::common::storage
