// A SQLite version 1 target with its server stage started and one user
// account (7, tenant 12, in domain 1), for the object writers' tests, and
// the decoded version 0.16 objects the writers take.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <variant>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/target_v1.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/account.h"
#include "v1/registry/schema/domain.h"
#include "v1/registry/schema/email.h"
#include "v1/store/registry/keys.h"
#include "v1/store/value_key.h"

namespace target_v1::test_support {

inline constexpr uint32_t kWriterAccount = 7;
inline constexpr uint32_t kWriterTenant = 12;

class WriterTarget {
 public:
  // `email` replaces the default Email settings when given.
  explicit WriterTarget(std::optional<v1::registry::schema::Email> email = std::nullopt, bool start = true) {
    auto opened = TargetV1::open(sqlite_definition(dir_ / "target.db"), std::nullopt);
    EXPECT_TRUE(opened) << opened.error().to_string();
    if (!opened) return;
    target = *opened;
    v1::registry::schema::Domain domain;
    domain.name = "example.org";
    put_registry(v1::registry::schema::Domain::kKind, 1, v1::registry::Object::from(domain));
    v1::registry::schema::Account account;
    account.variant = v1::registry::schema::Account::kUser;
    account.user.name = "jane";
    account.user.domainId = 1;
    account.user.memberTenantId = kWriterTenant;
    put_registry(v1::registry::schema::Account::kKind, kWriterAccount, v1::registry::Object::from(account));
    if (email) {
      put_registry(v1::registry::schema::Email::kKind, v1::registry::ObjectType::kSingletonId,
                   v1::registry::Object::from(*email));
    }
    if (start) {
      auto started = target->start_server_stage();
      EXPECT_TRUE(started) << started.error().to_string();
    }
  }

  // The stored value under property field 50, unpacked.
  std::optional<v1::store::Archive> stored(model::Collection collection, uint32_t id) const {
    auto read = target->store().get_archive(v1::store::ValueKey{kWriterAccount, static_cast<uint8_t>(collection), id,
                                                                v1::store::Property{50}});
    EXPECT_TRUE(read) << read.error().to_string();
    return read ? *read : std::nullopt;
  }

  std::shared_ptr<TargetV1> target;

 private:
  void put_registry(uint16_t kind, uint64_t id, const v1::registry::Object& object) {
    v1::store::WriteBatch batch;
    batch.set(v1::store::registry::object_class(kind, id), object.encode());
    auto done = target->store().commit(batch);
    EXPECT_TRUE(done) << done.error().to_string();
  }

  tw::testing::TempDir dir_;
};

// A batch of one collection holding decoded records.
template <class Record>
model::ObjectBatch batch_of(model::Collection collection, const std::vector<Record>& records) {
  model::ObjectBatch batch{collection, {}};
  for (const Record& r : records) batch.objects.emplace_back(r.document_id, false, model::ObjectValue(r));
  return batch;
}

}  // namespace target_v1::test_support
