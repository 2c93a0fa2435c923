// What the network listener's case table (tests/fixtures/registry/v016/
// network_listener.toml) cannot say: a scope id is read and shown but not
// stored, so a decoded address differs from the one read; and the socket
// field type on its own.
#include <gtest/gtest.h>

#include "generic/registry/types/socket_addr.h"
#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using support::hex;
using testing::read;
using testing::value_json;

TEST(NetworkListenerTest, ScopeIdIsShownButNotStored) {
  const Object o = read("NetworkListener", R"({"name": "l", "bind": {"[fe80::1%2]:25": true}})");
  const auto& bind = o.get<schema::NetworkListener>()->bind;
  ASSERT_EQ(bind.size(), 1u);
  EXPECT_EQ(bind[0].scope_id, 2u);
  EXPECT_EQ(value_json(o)["bind"], platform::json::parse(R"({"[fe80::1%2]:25": true})").value());

  const auto stored = o.encode();
  // name, then one address: family 6, sixteen bytes and port 25, no scope id.
  const auto expected_start = hex("00 01 6C 01 06 FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01 19 00");
  ASSERT_GE(stored.size(), expected_start.size());
  EXPECT_TRUE(std::equal(expected_start.begin(), expected_start.end(), stored.begin()));
  auto back = pickle::decode_object(ObjectType::parse("NetworkListener").value(), stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get<schema::NetworkListener>()->bind[0].scope_id, 0u);
  EXPECT_EQ(value_json(*back)["bind"], platform::json::parse(R"({"[fe80::1]:25": true})").value());
}

TEST(NetworkListenerTest, SocketScalar) {
  desc::TypeDesc t{desc::TypeCode::Socket};
  types::SocketAddr a;
  EXPECT_FALSE(engine::read_json(t, platform::json::Json("[::1]:993"), &a, {0}));
  EXPECT_EQ(a, *generic::registry::types::parse_socket_addr("[::1]:993"));
  EXPECT_EQ(engine::read_json(t, platform::json::Json("localhost:25"), &a, {0})->text(), "invalid SocketAddr");
  EXPECT_EQ(engine::read_json(t, platform::json::Json(25), &a, {0})->text(),
            "invalid type: integer `25`, expected a string");
  a = *generic::registry::types::parse_socket_addr("127.0.0.1:65535");
  pickle::Writer w;
  engine::encode(t, &a, w);
  EXPECT_EQ(w.take(), hex("04 7F 00 00 01 FF FF 03"));
  // A port of more than three bytes is corrupt.
  pickle::Reader r(hex("04 7F 00 00 01 80 80 80 00"), 0);
  EXPECT_FALSE(engine::decode(t, &a, r));
}

TEST(NetworkListenerTest, TypedAccessAnswersNullForAnotherKind) {
  const Object imap = read("Imap", "{}");
  EXPECT_EQ(imap.get<schema::WebDav>(), nullptr);
  EXPECT_NE(read("WebDav", "{}").get<schema::WebDav>(), nullptr);
}

}  // namespace
}  // namespace v016::registry
