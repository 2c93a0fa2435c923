#include <gtest/gtest.h>

#include <algorithm>

#include "db_fixture.h"
#include "platform/compress/zstd.h"

namespace state::sqlite {
namespace {

using Registry = testing::StateDbTest;

ContentHash hash_of(uint8_t b) {
  ContentHash h{};
  h.fill(b);
  return h;
}

RegistryUpsert upsert(std::string object, std::optional<uint64_t> id, RegistryStatus status,
                      std::optional<ContentHash> stored, std::string json = R"({"a":1})") {
  RegistryUpsert u;
  u.key = RegistryKey{std::move(object), id};
  u.source_hash = content_hash(json);
  u.target_hash = hash_of(2);
  u.stored_hash = stored;
  u.source_json.assign(json.begin(), json.end());
  u.status = status;
  return u;
}

std::string text_of(const std::optional<std::vector<uint8_t>>& bytes) {
  if (!bytes) return "<absent>";
  return std::string(bytes->begin(), bytes->end());
}

std::vector<RegistryKey> sorted(std::vector<RegistryKey> keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST_F(Registry, KeyDisplay) {
  EXPECT_EQ((RegistryKey{"Domain", 42}).display(), "Domain/42");
  EXPECT_EQ((RegistryKey{"SystemSettings", std::nullopt}).display(), "SystemSettings");
}

TEST_F(Registry, UpsertConflictRuleForStoredHash) {
  ASSERT_TRUE(db().upsert_registry_object(1, {upsert("Domain", 1, RegistryStatus::Ok, hash_of(7))}).await_reply());
  // An error without a stored hash keeps the stored hash and replaces the rest.
  auto failed = upsert("Domain", 1, RegistryStatus::Error, std::nullopt, R"({"b":2})");
  failed.target_hash.reset();
  ASSERT_TRUE(db().upsert_registry_object(2, {failed}).await_reply());
  auto rows = *db().registry_objects_of_kind("Domain").await_reply();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].stored_hash, hash_of(7));
  EXPECT_EQ(rows[0].status, RegistryStatus::Error);
  EXPECT_EQ(rows[0].target_hash, std::nullopt);
  EXPECT_EQ(rows[0].source_hash, content_hash(R"({"b":2})"));
  EXPECT_EQ(query_int("SELECT run_id FROM registry_object"), 2);

  for (auto status : {RegistryStatus::Ok, RegistryStatus::Dropped}) {
    ASSERT_TRUE(db().upsert_registry_object(3, {upsert("Domain", 1, RegistryStatus::Ok, hash_of(7))}).await_reply());
    ASSERT_TRUE(db().upsert_registry_object(3, {upsert("Domain", 1, status, std::nullopt)}).await_reply());
    EXPECT_EQ(db().registry_objects_of_kind("Domain").await_reply()->at(0).stored_hash, std::nullopt);
  }
}

TEST_F(Registry, SingletonsAndTheFirstWrittenFlag) {
  ASSERT_TRUE(db().upsert_registry_object(1, {upsert("SystemSettings", std::nullopt, RegistryStatus::Ok, std::nullopt)})
                  .await_reply());
  EXPECT_EQ(query_text("SELECT id || '/' || singleton FROM registry_object"), "0/1");
  auto rows = *db().registry_objects_of_kind("SystemSettings").await_reply();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key.id, std::nullopt);
  // Same (object, id) with an id of 0: one row, singleton flag as first written.
  ASSERT_TRUE(db().upsert_registry_object(2, {upsert("SystemSettings", 0, RegistryStatus::Ok, std::nullopt)}).await_reply());
  EXPECT_EQ(query_text("SELECT id || '/' || singleton FROM registry_object"), "0/1");

  ASSERT_TRUE(db().upsert_registry_object(1, {upsert("Domain", UINT64_MAX, RegistryStatus::Ok, std::nullopt)}).await_reply());
  EXPECT_EQ(db().registry_objects_of_kind("Domain").await_reply()->at(0).key.id, UINT64_MAX);
  EXPECT_EQ(*db().registry_object_names().await_reply(), (std::vector<std::string>{"Domain", "SystemSettings"}));
}

TEST_F(Registry, SnapshotRoundTripAndRefusals) {
  const std::string json = R"({"@type":"Domain","name":"example.org"})";
  ASSERT_TRUE(db().upsert_registry_object(1, {upsert("Domain", 1, RegistryStatus::Ok, std::nullopt, json),
                                              upsert("Domain", 2, RegistryStatus::Ok, std::nullopt, "")})
                  .await_reply());
  EXPECT_EQ(text_of(*db().registry_source_json(RegistryKey{"Domain", 1}).await_reply()), json);
  EXPECT_EQ(*db().registry_source_json(RegistryKey{"Domain", 2}).await_reply(), std::vector<uint8_t>{});
  EXPECT_EQ(*db().registry_source_json(RegistryKey{"Domain", 3}).await_reply(), std::nullopt);

  // The stored snapshot is one zstd frame that records its content size.
  auto blob = db().submit<std::vector<uint8_t>>([](Connection& c) -> Result<std::vector<uint8_t>> {
                    TW_TRY(Statement s, c.prepare("SELECT source_json FROM registry_object WHERE id = 1"));
                    TW_CHECK(s.step());
                    return s.column_blob(0);
                  }).await_reply();
  ASSERT_TRUE(blob);
  EXPECT_EQ((std::vector<uint8_t>(blob->begin(), blob->begin() + 4)), (std::vector<uint8_t>{0x28, 0xb5, 0x2f, 0xfd}));
  auto size = platform::compress::zstd_frame_content_size(*blob);
  EXPECT_EQ(size.state, platform::compress::ZstdContentSize::State::Known);
  EXPECT_EQ(size.size, json.size());

  // Several frames are read back joined.
  std::string a = "{\"x\":", b = "1}";
  auto two = platform::compress::zstd_compress(std::span(reinterpret_cast<const uint8_t*>(a.data()), a.size()));
  auto second = platform::compress::zstd_compress(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
  two.insert(two.end(), second.begin(), second.end());
  ASSERT_TRUE(db().submit<void>([two](Connection& c) -> Result<void> {
                    TW_TRY(Statement s, c.prepare("UPDATE registry_object SET source_json = ?1 WHERE id = 2"));
                    TW_CHECK(s.bind_all({Blob{two}}));
                    return s.run();
                  }).await_reply());
  EXPECT_EQ(text_of(*db().registry_source_json(RegistryKey{"Domain", 2}).await_reply()), "{\"x\":1}");

  exec("UPDATE registry_object SET source_json = NULL WHERE id = 2");
  EXPECT_EQ(*db().registry_source_json(RegistryKey{"Domain", 2}).await_reply(), std::nullopt);
  exec("UPDATE registry_object SET source_json = x'' WHERE id = 2");
  auto bad = db().registry_source_json(RegistryKey{"Domain", 2}).await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "state database contains invalid data: source JSON of Domain/2: incomplete frame");
  exec("UPDATE registry_object SET source_json = substr(source_json, 1, length(source_json) - 3) WHERE id = 1");
  bad = db().registry_source_json(RegistryKey{"Domain", 1}).await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), StateError::Kind::InvalidData);
  EXPECT_EQ(bad.error().text(), "source JSON of Domain/1: incomplete frame");
  exec("UPDATE registry_object SET source_json = x'00112233445566778899' WHERE id = 1");
  EXPECT_FALSE(db().registry_source_json(RegistryKey{"Domain", 1}).await_reply());
}

TEST_F(Registry, SampleSkipsPendingUnstoredAndNotOkRows) {
  std::vector<RegistryUpsert> rows;
  for (uint64_t id = 0; id < 20; ++id) rows.push_back(upsert("Domain", id, RegistryStatus::Ok, hash_of(1)));
  rows.push_back(upsert("Dropped", 1, RegistryStatus::Dropped, hash_of(1)));
  rows.push_back(upsert("Error", 1, RegistryStatus::Error, hash_of(1)));
  rows.push_back(upsert("Unstored", 1, RegistryStatus::Ok, std::nullopt));
  ASSERT_TRUE(db().upsert_registry_object(1, rows).await_reply());
  std::vector<RegistryKey> pending;
  for (uint64_t id = 0; id < 10; ++id) pending.push_back(RegistryKey{"Domain", id});
  ASSERT_TRUE(db().set_registry_pending(pending, {}).await_reply());

  auto sample = *db().sample_registry_objects().await_reply();
  EXPECT_EQ(sample.size(), 10u);
  for (const auto& r : sample) {
    EXPECT_EQ(r.key.object, "Domain");
    EXPECT_GE(*r.key.id, 10u);
  }
  ASSERT_TRUE(db().set_registry_pending({}, pending).await_reply());
  EXPECT_EQ(db().sample_registry_objects().await_reply()->size(), 16u);
}

TEST_F(Registry, PendingAndFallbackSets) {
  RegistryKey a{"Domain", 1}, b{"SystemSettings", std::nullopt}, c{"Domain", 0};
  ASSERT_TRUE(db().set_registry_pending({a, b, c, a}, {c}).await_reply());
  EXPECT_EQ(sorted(*db().registry_pending().await_reply()), sorted({a, b}));
  ASSERT_TRUE(db().set_registry_pending({}, {RegistryKey{"Nothing", 5}}).await_reply());

  ASSERT_TRUE(db().set_registry_fallback({a, b}, {}).await_reply());
  // Deleting objects also drops their fallback keys, with or without a row.
  ASSERT_TRUE(db().upsert_registry_object(1, {upsert("Domain", 1, RegistryStatus::Ok, std::nullopt)}).await_reply());
  ASSERT_TRUE(db().delete_registry_object({a, b}).await_reply());
  EXPECT_TRUE(db().registry_fallback().await_reply()->empty());
  EXPECT_TRUE(db().registry_objects_of_kind("Domain").await_reply()->empty());
  EXPECT_EQ(sorted(*db().registry_pending().await_reply()), sorted({a, b}));
}

TEST_F(Registry, DigestsOfTheWrongLengthFailTheRead) {
  ASSERT_TRUE(db().upsert_registry_object(1, {upsert("Domain", 4, RegistryStatus::Ok, std::nullopt)}).await_reply());
  struct Case {
    const char* sql;
    const char* message;
  };
  const Case cases[] = {
      {"UPDATE registry_object SET source_hash = zeroblob(15)", "invalid source hash for Domain/4"},
      {"UPDATE registry_object SET source_hash = zeroblob(17)", "invalid source hash for Domain/4"},
      {"UPDATE registry_object SET source_hash = zeroblob(16), target_hash = zeroblob(3)",
       "invalid target hash for Domain/4"},
      {"UPDATE registry_object SET target_hash = NULL, stored_hash = x'00'", "invalid stored hash for Domain/4"},
  };
  for (const auto& c : cases) {
    exec(c.sql);
    auto r = db().registry_objects_of_kind("Domain").await_reply();
    ASSERT_FALSE(r) << c.sql;
    EXPECT_EQ(r.error().to_string(), std::string("state database contains invalid data: ") + c.message);
  }
  exec("UPDATE registry_object SET stored_hash = NULL, status = 'OK'");
  auto r = db().registry_objects_of_kind("Domain").await_reply();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(),
            "state database error: conversion error from type Text at index: 4, invalid RegistryStatus value \"OK\"");
}

}  // namespace
}  // namespace state::sqlite
