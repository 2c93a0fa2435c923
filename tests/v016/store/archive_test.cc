#include "v016/store/archive.h"

#include <gtest/gtest.h>

#include "error_helpers.h"

namespace v016::store {
namespace {

using testing::context_keys;
using testing::event_name;
using testing::hex;
using testing::text_of;

// A stock mailbox record: a 116-byte payload, its check value and the
// marker of a hashed, uncompressed value.
const char* kMailbox =
    "46 69 78 74 75 72 65 73 2F C3 9C 6E C3 AF 63 6F 64 65 20 F0 9F 93 AC 00 01 00 00 00 02 00 00 00"
    "04 03 02 01 00 00 00 00 07 00 00 00 00 00 00 00 11 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00"
    "01 81 00 00 00 00 00 00 97 00 00 00 B8 FF FF FF 04 00 00 00 07 00 00 00 01 00 00 00 03 00 00 00"
    "EF BE AD DE B4 FF FF FF 03 00 00 00 BC FF FF FF 02 00 00 00 0B C2 EF 46 A0";

TEST(ArchiveTest, EmptyPayloadForms) {
  auto plain = Archive::unpack(hex("80"));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->payload.empty());
  EXPECT_EQ(plain->version, ArchiveVersion::unversioned());

  auto hashed = Archive::unpack(hex("38 D3 94 C2 A0"));
  ASSERT_TRUE(hashed);
  EXPECT_TRUE(hashed->payload.empty());
  EXPECT_EQ(hashed->version, ArchiveVersion::hashed(0x38D394C2));

  auto versioned = Archive::unpack(hex("38 D3 94 C2 00 00 00 00 00 00 00 01 E0"));
  ASSERT_TRUE(versioned);
  EXPECT_EQ(versioned->version, ArchiveVersion::versioned(0x38D394C2, 1));

  EXPECT_EQ(Archive::pack({}, 0xA0), hex("38 D3 94 C2 A0"));
  EXPECT_EQ(Archive::pack({}, 0xE0), hex("38 D3 94 C2 00 00 00 00 00 00 00 00 E0"));
}

TEST(ArchiveTest, StockMailboxUnpacks) {
  const Bytes stored = hex(kMailbox);
  ASSERT_EQ(stored.size(), 121u);
  auto a = Archive::unpack(stored);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->payload.size(), 116u);
  EXPECT_EQ(a->payload.to_bytes(), Bytes(stored.begin(), stored.begin() + 116));
  EXPECT_EQ(a->version, ArchiveVersion::hashed(0x0BC2EF46));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a->payload.data()) % 16, 0u);
  // Packing the payload again gives the stock bytes.
  EXPECT_EQ(Archive::pack(a->payload.view(), 0xA0), stored);
}

TEST(ArchiveTest, IntegrityFailures) {
  Bytes altered = hex(kMailbox);
  altered[3] ^= 1;
  const std::vector<Bytes> refused = {
      {},
      hex("00 60"),                                  // marker without 0x80
      hex("38 D3 94 C2 00 00 00 00 00 00 00 E0"),    // 12 bytes with 0x40
      hex("D3 94 C2 A0"),                            // 4 bytes with 0x20
      hex("38 D3 94 C3 A0"),                         // wrong check value
      altered,
  };
  for (const Bytes& stored : refused) {
    auto r = Archive::unpack(stored);
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.data-corruption");
    EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Archive integrity compromised");
    EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"details", "value", "causedBy"}));
    EXPECT_EQ(testing::bytes_of(r.error(), trc::Key::Value), stored);
  }
  // 0xC0: versioned without the hashed bit is read with both fields.
  auto c0 = Archive::unpack(hex("38 D3 94 C2 00 00 00 00 00 00 00 02 C0"));
  ASSERT_TRUE(c0);
  EXPECT_EQ(c0->version, ArchiveVersion::versioned(0x38D394C2, 2));
  // An unhashed value is not checked here.
  EXPECT_TRUE(Archive::unpack(hex("01 02 80")));
}

TEST(ArchiveTest, LargePayloadsAreCompressed) {
  const Bytes at_limit(8192, 0);
  const Bytes packed_limit = Archive::pack(at_limit, 0xA0);
  EXPECT_EQ(packed_limit.size(), 8192u + 5);
  EXPECT_EQ(packed_limit.back(), 0xA0);

  const Bytes zeros(8193, 0);
  for (uint8_t flags : {uint8_t{0xA0}, uint8_t{0xE0}}) {
    const Bytes packed = Archive::pack(zeros, flags);
    EXPECT_EQ(packed.back(), flags | 0x10);
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 4), hex("01 20 00 00"));
    EXPECT_LT(packed.size(), 200u);
    auto back = Archive::unpack(packed);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->payload.to_bytes(), zeros);
  }

  // Random-looking data that LZ4 cannot shrink stays plain.
  Bytes noise(9000);
  uint32_t x = 12345;
  for (auto& b : noise) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  const Bytes packed_noise = Archive::pack(noise, 0xA0);
  EXPECT_EQ(packed_noise.back(), 0xA0);
  EXPECT_EQ(Archive::unpack(packed_noise)->payload.to_bytes(), noise);
}

Bytes compressed_value(Bytes payload) {
  // payload := size:u32le block; marker 0x90 (no check value).
  payload.push_back(0x90);
  return payload;
}

TEST(ArchiveTest, DecompressionFailures) {
  struct Case {
    const char* payload;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"02 00 00 00", "expected another byte, found none"},
      {"02 00", "expected another byte, found none"},
      {"02 00 00 00 30 61 62 63", "provided output is too small for the decompressed data, actual 2, expected 3"},
      {"05 00 00 00 50 61 62", "literal is out of bounds of the input"},
      // A size no two-byte block can produce is refused before the output
      // (here 4 GiB) is allocated.
      {"FF FF FF FF 10 41", "declared size 4294967295 is more than a block of 2 bytes can produce"},
      {"FF 01 00 00 10 41", "declared size 511 is more than a block of 2 bytes can produce"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    auto r = Archive::unpack(compressed_value(hex(c.payload)));
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.decompress-error");
    EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"value", "causedBy", "reason"}));
    EXPECT_EQ(text_of(r.error(), trc::Key::Reason), c.reason);
    EXPECT_EQ(testing::bytes_of(r.error(), trc::Key::Value), hex(c.payload));
  }
  // The seven stored bytes FF FF FF FF 10 41 90 (marker 0x90: compressed,
  // no check value) are refused the same way.
  auto huge = Archive::unpack(hex("FF FF FF FF 10 41 90"));
  ASSERT_FALSE(huge);
  EXPECT_EQ(event_name(huge.error()), "store.decompress-error");
  // A size within the block's reach is accepted: 510 bytes from two.
  auto reach = Archive::unpack(compressed_value(hex("FE 01 00 00 10 41")));
  ASSERT_TRUE(reach);
  EXPECT_EQ(reach->payload.to_bytes().size(), 510u);
  // A block that produces fewer bytes than declared is zero-filled.
  auto shortfall = Archive::unpack(compressed_value(hex("04 00 00 00 20 61 62")));
  ASSERT_TRUE(shortfall);
  EXPECT_EQ(shortfall->payload.to_bytes(), (Bytes{'a', 'b', 0, 0}));
}

TEST(ArchiveTest, PlainNumbers) {
  EXPECT_EQ(*deserialize_u64_value(hex("00 00 00 00 00 00 01 00")), 256u);
  EXPECT_EQ(*deserialize_u32_value(hex("00 00 01 00")), 256u);
  for (std::size_t n : {7u, 9u}) {
    auto r = deserialize_u64_value(Bytes(n, 0));
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.data-corruption");
    EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"causedBy"}));
  }
  EXPECT_FALSE(deserialize_u32_value(Bytes(3, 0)));
}

}  // namespace
}  // namespace v016::store
