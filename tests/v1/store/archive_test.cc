#include <gtest/gtest.h>

#include <random>

#include "error_helpers.h"
#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/store/archive.h"
#include "v1/store/key_reader.h"

namespace v1::store {
namespace {

using testing::bytes_of;
using testing::context_keys;
using testing::event_name;
using testing::text_of;
using Keys = std::vector<std::string>;

Bytes random_bytes(std::size_t n, uint32_t seed = 7) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

TEST(Archive, EmptyPayloadSealsToFiveBytes) {
  auto sealed = Archive::seal({}, 1024);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(*sealed, (Bytes{0x38, 0xD3, 0x94, 0xC2, 0xA0}));
  auto unpacked = Archive::unpack(*sealed);
  ASSERT_TRUE(unpacked);
  EXPECT_TRUE(unpacked->payload.empty());
  EXPECT_EQ(unpacked->form, 1);
  EXPECT_EQ(unpacked->check, 0x38D394C2u);
}

TEST(Archive, IntegrityFailures) {
  Bytes block = *Archive::seal(Bytes{1, 2, 3}, 1024);
  block[1] ^= 1;
  const Bytes empty;
  const Bytes no_marker{1, 2, 0x7F};
  const Bytes short_e0(12, 0xE0);
  for (const Bytes& stored : {block, empty, no_marker, short_e0}) {
    auto r = Archive::unpack(stored);
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.data-corruption");
    EXPECT_EQ(context_keys(r.error()), (Keys{"details", "value", "causedBy"}));
    EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Archive integrity compromised");
    EXPECT_EQ(bytes_of(r.error(), trc::Key::Value), stored);
  }
}

TEST(Archive, FormsTwoAndZero) {
  auto one = Archive::unpack(Bytes{0x80});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->form, 2);
  EXPECT_EQ(one->check, 1u);
  EXPECT_TRUE(one->payload.empty());

  Bytes e0{0x38, 0xD3, 0x94, 0xC2, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0xE0};
  auto zero = Archive::unpack(e0);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->form, 0);
  EXPECT_EQ(zero->number, 0x0102u);
  EXPECT_TRUE(zero->payload.empty());
}

TEST(Archive, ThresholdAndCompression) {
  const Bytes text(2000, 'a');
  auto below = Archive::seal(Bytes(text.begin(), text.begin() + 1023), 1024);
  EXPECT_EQ(below->back(), 0xA0);
  EXPECT_EQ(below->size(), 1023u + 5);
  auto compressed = Archive::seal(text, 1024);
  EXPECT_EQ(compressed->back(), 0xA8);
  EXPECT_LT(compressed->size(), text.size());
  auto back = Archive::unpack(*compressed);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->payload, text);
  EXPECT_EQ(back->form, 1);

  const Bytes noise = random_bytes(1024);
  auto incompressible = Archive::seal(noise, 1024);
  EXPECT_EQ(incompressible->back(), 0xA0);
  EXPECT_EQ(Archive::unpack(*incompressible)->payload, noise);

  // A marker with both codec bits is read as zstd.
  Bytes both = *compressed;
  both.back() = 0xB8;
  EXPECT_EQ(Archive::unpack(both)->payload, text);

  // A changed frame byte fails in the zstd step.
  Bytes broken = *compressed;
  broken[broken.size() / 2] ^= 0x55;
  auto r = Archive::unpack(broken);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.decompress-error");
  EXPECT_EQ(context_keys(r.error()), (Keys{"value", "causedBy", "reason"}));
}

TEST(Archive, ZstdFrameRefusals) {
  // A frame without a declared content size (streamed frames omit it).
  const Bytes frame_no_size = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x00, 0x01, 0x00, 0x00};  // empty raw block, no size
  auto r = Archive::zstd_decompress(frame_no_size);
  ASSERT_FALSE(r);
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "compression frame declares no content size");
  auto bad = Archive::zstd_decompress(Bytes{1, 2, 3, 4, 5});
  ASSERT_FALSE(bad);
  EXPECT_EQ(text_of(bad.error(), trc::Key::Reason), "malformed compression frame header: Could not get content size");
}

TEST(Archive, Lz4PayloadTooShort) {
  const Bytes stored{0x01, 0x02, 0x90};
  auto r = Archive::unpack(stored);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.decompress-error");
  EXPECT_EQ(context_keys(r.error()), (Keys{"value", "causedBy", "reason"}));
  EXPECT_EQ(bytes_of(r.error(), trc::Key::Value), (Bytes{0x01, 0x02}));
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "expected another byte, found none");
}

TEST(Archive, Lz4PayloadDecodes) {
  // Length 3 (little-endian), then a block of one literal run "abc".
  const Bytes stored{3, 0, 0, 0, 0x30, 'a', 'b', 'c', 0x90};
  auto r = Archive::unpack(stored);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->payload, (Bytes{'a', 'b', 'c'}));
}

TEST(Archive, UpdateCheckValue) {
  Bytes block = *Archive::seal(Bytes{1, 2, 3, 4}, 1024);
  block[0] = 9;
  auto check = Archive::update_check_value(block);
  ASSERT_TRUE(check);
  auto r = Archive::unpack(block);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->payload, (Bytes{9, 2, 3, 4}));
  EXPECT_EQ(r->check, *check);

  Bytes short_e0(12, 0);
  short_e0.back() = 0xE0;
  const Bytes before = short_e0;
  EXPECT_FALSE(Archive::update_check_value(short_e0));
  EXPECT_EQ(short_e0, before);
  Bytes plain{1, 2, 3, 4, 5, 0x80};
  EXPECT_FALSE(Archive::update_check_value(plain));
}

TEST(ValueCodecs, FixedWidth) {
  EXPECT_EQ(*deserialize_u64_value(Bytes{0, 0, 0, 0, 0, 0, 1, 0}), 256u);
  EXPECT_EQ(*deserialize_u32_value(Bytes{0, 0, 1, 0}), 256u);
  for (std::size_t n : {7u, 9u}) {
    auto r = deserialize_u64_value(Bytes(n, 0));
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.data-corruption");
    EXPECT_EQ(context_keys(r.error()), (Keys{"causedBy"}));
  }
  EXPECT_FALSE(deserialize_u32_value(Bytes(3, 0)));
  EXPECT_FALSE(deserialize_u32_value(Bytes(5, 0)));
}

TEST(ValueCodecs, LebIdWithLink) {
  EXPECT_EQ(serialize_leb_id_with_link(300, 0xFFFF, 0), (Bytes{0xAC, 0x02}));
  EXPECT_EQ(serialize_leb_id_with_link(300, 0x0105, 1), (Bytes{0xAC, 0x02, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(ValueCodecs, MetadataContainer) {
  const Bytes payload{1, 7, 2, 'h', 'i'};
  auto ok = deserialize_versioned_bytes(*Archive::seal(payload, 1024));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->content, payload);
  EXPECT_EQ(ok->stored_len, payload.size() + 5);

  Bytes form2 = payload;
  form2.push_back(0x80);
  Bytes form0 = payload;
  platform::codec::put_u32_be(form0, static_cast<uint32_t>(platform::hash::xxh3_64(payload)));
  form0.insert(form0.end(), 8, 0);
  form0.push_back(0xE0);
  for (const Bytes& stored : {form2, form0, *Archive::seal(Bytes{2, 0, 0}, 1024), *Archive::seal(Bytes{1, 8, 0}, 1024),
                              *Archive::seal(Bytes{1, 0, 9}, 1024)}) {
    auto r = deserialize_versioned_bytes(stored);
    ASSERT_FALSE(r);
    EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Invalid metadata container header");
    EXPECT_EQ(context_keys(r.error()), (Keys{"details", "value", "causedBy"}));
  }
}

TEST(KeyReader, ShortKeysFailWithTheKey) {
  const Bytes key{0, 1, 2, 3, 4, 5, 6, 7, 8};
  auto r = deserialize_be_u64(key, 2);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.data-corruption");
  EXPECT_EQ(context_keys(r.error()), (Keys{"causedBy", "value"}));
  EXPECT_EQ(bytes_of(r.error(), trc::Key::Value), key);
  EXPECT_EQ(*deserialize_be_u64(key, 1), 0x0102030405060708u);
  EXPECT_EQ(*deserialize_be_u16(key, 7), 0x0708u);
  EXPECT_FALSE(deserialize_be_u32(key, 6));
  EXPECT_FALSE(deserialize_be_u32(key, ~std::size_t{0}));
  // Each reader names its own location.
  EXPECT_NE(text_of(deserialize_be_u16(key, 8).error(), trc::Key::CausedBy),
            text_of(r.error(), trc::Key::CausedBy));
  EXPECT_EQ(u32_key(0x01020304), (Bytes{1, 2, 3, 4}));
}

TEST(KeyReader, RegistryObjectKey) {
  Bytes ok{0x00, 0x7B, 0, 0, 0, 0, 0, 0, 0, 9};
  EXPECT_EQ(*registry::decode_object_key(ok), (registry::ObjectKey{123, 9}));
  Bytes bad{0x00, 0x7C, 0, 0, 0, 0, 0, 0, 0, 9};
  auto r = registry::decode_object_key(bad);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "registry.deserialization-error");
  EXPECT_EQ(context_keys(r.error()), (Keys{"causedBy", "value"}));
  EXPECT_EQ(event_name(registry::decode_object_key(Bytes{0}).error()), "store.data-corruption");
}

}  // namespace
}  // namespace v1::store
