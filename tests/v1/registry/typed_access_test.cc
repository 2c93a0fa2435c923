// Reaching a registry object as its kind's generated struct: get<T>() gives
// the record for an object of T's kind and null for any other kind, so a
// caller handed the wrong kind reports an error instead of misreading it.
#include <gtest/gtest.h>

#include "v1/registry/object.h"
#include "v1/registry/schema.h"

namespace v1::registry {
namespace {

TEST(TypedAccess, GetAnswersOnlyForItsOwnKind) {
  schema::SymmetricKey key;
  key.description = "tokens";
  key.fingerprint = "f";
  const Object symmetric = Object::from(key);
  const Object oidc = *Object::make(ObjectType(schema::OidcProvider::kKind));

  ASSERT_NE(symmetric.get<schema::SymmetricKey>(), nullptr);
  EXPECT_EQ(symmetric.get<schema::SymmetricKey>()->description, "tokens");
  EXPECT_EQ(symmetric.get<schema::SymmetricKey>()->fingerprint, "f");
  EXPECT_EQ(oidc.get<schema::SymmetricKey>(), nullptr);
  EXPECT_EQ(symmetric.get<schema::OidcProvider>(), nullptr);
  EXPECT_NE(oidc.get<schema::OidcProvider>(), nullptr);
}

}  // namespace
}  // namespace v1::registry
