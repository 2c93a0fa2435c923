#include "v1/services/task_manager/destroy_account.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/hex.h"
#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "v1/email/archived_values.h"
#include "v1/email/metadata_row.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/archive.h"
#include "v1/store/operation.h"

namespace v1::services::task_manager::destroy_account {
namespace {

using target_v1::test_support::put_row;
using v1::store::Bytes;

std::string unlink_hex(v1::store::ByteView bytes) {
  std::string out;
  for (uint8_t b : bytes) out += fmt::format("{:02X}", b);
  return out;
}

v1::store::BlobHash filled_hash(uint8_t byte) {
  v1::store::BlobHash h;
  h.fill(byte);
  return h;
}

bool link_exists(const v1::store::Store& store, const std::string& key_hex) {
  auto found = store.get_value<bool>(v1::store::RawKey{::support::hex(key_hex), 'k'},
                                     [](v1::store::ByteView, v1::store::ByteView) { return v1::store::Result<bool>(true); });
  EXPECT_TRUE(found);
  return found && found->has_value();
}

TEST(DestroyAccount, UnlinksTheBlobsOfMailAndSieveScriptsOnly) {
  tw::testing::TempDir dir;
  const auto path = dir / "target.db";
  const auto store = target_v1::test_support::store_with_tables(path);

  v1::email::MessageMetadata message;
  message.blob_hash = filled_hash(0x11);
  auto row = v1::email::write_metadata_row(message, "");
  ASSERT_TRUE(row);
  put_row(path, 'c', "00000005" "00" "47" "00000003", unlink_hex(*row));

  v1::email::SieveScriptValue script;
  script.name = "vacation";
  script.blob_hash = filled_hash(0x22);
  auto archived = v1::email::archive_value(script);
  ASSERT_TRUE(archived);
  auto sealed = v1::store::Archive::seal(std::move(*archived), SIZE_MAX);
  ASSERT_TRUE(sealed);
  put_row(path, 'p', "00000005" "05" "32" "00000009", unlink_hex(*sealed));

  const std::string h1(64, '1');
  const std::string h2(64, '2');
  const std::vector<std::pair<std::string, bool>> links = {
      {h1 + "00000005" "00" "00000003", false},  // the e-mail's link
      {h2 + "00000005" "05" "00000009", false},  // the script's link
      {h1 + "00000006" "00" "00000003", true},   // another account's
      {h1 + "00000005" "0B" "00000003", true},   // a contact card's: not this pass's
  };
  for (const auto& [key, kept] : links) put_row(path, 'k', key);

  ASSERT_TRUE(scan(store, 5));
  for (const auto& [key, kept] : links) {
    SCOPED_TRACE(key);
    EXPECT_EQ(link_exists(store, key), kept);
  }
  // Nothing left to unlink: a repeat succeeds.
  EXPECT_TRUE(scan(store, 5));
  EXPECT_TRUE(scan(store, 77));
}

// The stored value of a file node as its writer hands it to a batch.
Bytes unlink_file_node_value(v1::groupware::FileNode node) {
  v1::store::WriteBatch batch;
  EXPECT_TRUE(v1::groupware::FileNode::store_archive(std::move(node), batch).has_value());
  return std::get<v1::store::OpSetPatched>(std::get<v1::store::OpValue>(batch.ops().back()).op).bytes;
}

TEST(DestroyAccount, FileNodesUnlinkTheirContentBlobs) {
  tw::testing::TempDir dir;
  const auto path = dir / "target.db";
  const auto store = target_v1::test_support::store_with_tables(path);
  v1::groupware::FileNode file;
  file.name = "a.txt";
  file.kind = v1::groupware::FileContent{filled_hash(0x33), 10, "text/plain", false};
  v1::groupware::FileNode folder;
  folder.name = "Docs";
  put_row(path, 'p', "00000005" "0C" "32" "00000004", unlink_hex(unlink_file_node_value(file)));
  put_row(path, 'p', "00000005" "0C" "32" "00000005", unlink_hex(unlink_file_node_value(folder)));
  const std::string h3(64, '3');
  put_row(path, 'k', h3 + "00000005" "0C" "00000004");
  put_row(path, 'k', h3 + "00000005" "0C" "00000005");  // no content: kept

  ASSERT_TRUE(scan(store, 5));
  EXPECT_FALSE(link_exists(store, h3 + "00000005" "0C" "00000004"));
  EXPECT_TRUE(link_exists(store, h3 + "00000005" "0C" "00000005"));
}

TEST(DestroyAccount, UnreadableFileNodeFailsTheScan) {
  tw::testing::TempDir dir;
  const auto path = dir / "target.db";
  const auto store = target_v1::test_support::store_with_tables(path);
  auto sealed = v1::store::Archive::seal(Bytes(40, 0), SIZE_MAX);
  ASSERT_TRUE(sealed);
  put_row(path, 'p', "00000005" "0C" "32" "00000001", unlink_hex(*sealed));
  auto scanned = scan(store, 5);
  ASSERT_FALSE(scanned);
  EXPECT_NE(scanned.error().to_string().find("invalid archived file node"), std::string::npos)
      << scanned.error().to_string();
}

}  // namespace
}  // namespace v1::services::task_manager::destroy_account
