#include "v1/spam_filter/model_archive.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/store/error_helpers.h"

namespace v1::spam_filter {
namespace {

using support::hex;
namespace t = v1::store::testing;

std::string repeat(const char* byte, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += byte;
  return out;
}

TEST(SpamModelArchive, ClassifierBytes) {
  ClassifierModel m{ClassifierModel::Kind::FtrlFh, {1, 2}, {}, 3, 4};
  const auto expected = hex(
      "01000000 02000000"      // the weights
      "00 F7FFFFFF 02000000"   // FtrlFh, weights 9 bytes back, 2 of them
      "03000000 0400000000000000 0000000000000000");
  auto a = archive_classifier(m);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, expected);
  auto back = read_classifier(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, m);
}

TEST(SpamModelArchive, TrainingStateBytes) {
  TrainingState s;
  s.tag = 0;
  OptimizerState o;
  o.scalars.fill(0x11);
  o.entries = {{5, 6}};
  o.value32 = 7;
  o.value64 = 8;
  s.optimizers = {o};
  TrainingEntry e;
  e.fill(0x22);
  s.first = {e};
  s.value64 = 9;
  s.scalars.fill(0x33);
  const auto expected = hex("05000000 0600000000000000"                      // the optimizer's entry
                            + repeat("11", 32) + "D4FFFFFF 01000000 07000000 0800000000000000"  // state at 12
                            + repeat("22", 36)                              // first at 64
                            + "00 A7FFFFFF D7FFFFFF 01000000 0900000000000000 EBFFFFFF 00000000" +
                            repeat("33", 16));
  auto a = archive_training_state(s);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, expected);
  auto back = read_training_state(expected);
  ASSERT_TRUE(back) << back.error().to_string();
  EXPECT_EQ(*back, s);
}

TEST(SpamModelArchive, RoundTrips) {
  const ClassifierModel models[] = {
      {ClassifierModel::Kind::FtrlCcfh, {1, 2, 3}, {4}, 5, 6},
      {ClassifierModel::Kind::Disabled, {}, {}, 0, 0},
      {ClassifierModel::Kind::FtrlFh, {}, {}, 1, 2},
  };
  for (const auto& m : models) {
    auto a = archive_classifier(m);
    ASSERT_TRUE(a);
    auto back = read_classifier(*a);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
  }
  TrainingState s;
  s.tag = 1;
  s.optimizers.resize(2);
  s.optimizers[1].entries = {{1, 2}, {3, 4}};
  s.second.resize(2);
  auto a = archive_training_state(s);
  ASSERT_TRUE(a);
  auto back = read_training_state(*a);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
  s.optimizers.pop_back();
  EXPECT_FALSE(archive_training_state(s));
}

TEST(SpamModelArchive, Refusals) {
  auto short_one = read_classifier(std::vector<uint8_t>(28, 0));
  ASSERT_FALSE(short_one);
  EXPECT_EQ(t::text_of(short_one.error(), trc::Key::Details),
            "Archive size mismatch, expected 29 bytes but got 28 bytes.");
  auto short_state = read_training_state(std::vector<uint8_t>(44, 0));
  ASSERT_FALSE(short_state);
  EXPECT_EQ(t::text_of(short_state.error(), trc::Key::Details),
            "Archive size mismatch, expected 45 bytes but got 44 bytes.");

  std::vector<uint8_t> tag2(45, 0);
  tag2[0] = 2;
  auto bad_tag = read_training_state(tag2);
  ASSERT_FALSE(bad_tag);
  EXPECT_EQ(t::text_of(bad_tag.error(), trc::Key::Details), "Archive access failed");
  EXPECT_EQ(t::bytes_of(bad_tag.error(), trc::Key::Value), tag2);

  // Weights pointing before the payload's start.
  auto before = hex("00 F0FFFFFF 01000000 00000000 0000000000000000 0000000000000000");
  auto r = read_classifier(before);
  ASSERT_FALSE(r);
  EXPECT_EQ(t::event_name(r.error()), "store.deserialize-error");
  // Disabled needs no arrays.
  std::vector<uint8_t> disabled(29, 0);
  disabled[0] = 2;
  EXPECT_TRUE(read_classifier(disabled));
}

}  // namespace
}  // namespace v1::spam_filter
