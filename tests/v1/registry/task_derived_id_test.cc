#include "v1/registry/task_derived_id.h"

#include <gtest/gtest.h>

namespace v1::registry {
namespace {

using V = TaskVariant;

TEST(TaskDerivedId, WorkedExamples) {
  struct Case {
    TaskIdentity task;
    std::uint64_t id;
  } cases[] = {
      {{V::AccountMaintenance, 0, 1}, 0x7BAA41961B94D25DULL},
      {{V::TenantMaintenance, 0, 12345}, 0x601CF2513031A14FULL},
      {{V::StoreMaintenance, 0, std::nullopt}, 0x63350D4F49B04BE8ULL},
      {{V::StoreMaintenance, 4, 7}, 0x54A117362638264EULL},
      {{V::BlobRecode, 0, std::nullopt}, 0x4298C26109F9027CULL},
  };
  for (const auto& c : cases) EXPECT_EQ(task_derived_id(c.task), c.id);
}

TEST(TaskDerivedId, VariantsAndTypesWithoutAnId) {
  const TaskIdentity none[] = {
      {V::CalendarAlarmEmail, 0, 1}, {V::DestroyAccount, 0, 1},      {V::DnsManagement, 0, 3},
      {V::ShareRevokeCleanup, 0, 3}, {V::StoreMaintenance, 1, {}},   {V::StoreMaintenance, 5, {}},
      {V::StoreMaintenance, 7, {}},  {V::StoreMaintenance, 13, {}},  {V::SpamFilterMaintenance, 2, {}},
      {V::SpamFilterMaintenance, 3, {}},
  };
  for (const auto& t : none) EXPECT_FALSE(task_derived_id(t)) << static_cast<int>(t.variant);
}

TEST(TaskDerivedId, WhatEntersTheId) {
  // Keyless store and spam-filter types ignore a key; tenant maintenance
  // ignores its type.
  EXPECT_EQ(task_derived_id({V::StoreMaintenance, 0, 99}), task_derived_id({V::StoreMaintenance, 0, {}}));
  EXPECT_EQ(task_derived_id({V::TenantMaintenance, 3, 5}), task_derived_id({V::TenantMaintenance, 0, 5}));
  // Another maintenance type, another id.
  EXPECT_NE(task_derived_id({V::AccountMaintenance, 0, 1}), task_derived_id({V::AccountMaintenance, 1, 1}));
  // A shard index of 0 differs from an absent one, which hashes all ones.
  EXPECT_NE(task_derived_id({V::BlobRecode, 0, 0}), task_derived_id({V::BlobRecode, 0, {}}));
  EXPECT_EQ(task_derived_id({V::StoreMaintenance, 4, {}}), derived_id_of(10, 4, ~std::uint64_t{0}));
  EXPECT_EQ(task_derived_id({V::ExternalPublicKeyMaintenance, 0, 5}), derived_id_of(18, 0, ~std::uint64_t{0}));
}

TEST(TaskDerivedId, IdsLieInTheDerivedRange) {
  for (std::uint16_t v = 0; v < 20; ++v) {
    for (std::uint16_t t = 0; t < 14; ++t) {
      auto id = task_derived_id({static_cast<V>(v), t, std::uint64_t{v} * 7919 + t});
      if (!id) continue;
      EXPECT_GE(*id, 0x4000000000000000ULL);
      EXPECT_LE(*id, 0x7FFFFFFFFFFFFFFFULL);
    }
  }
}

}  // namespace
}  // namespace v1::registry
