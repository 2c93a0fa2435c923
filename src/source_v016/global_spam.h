// The spam classifier's two blobs of a version 0.16 blob store, decoded into
// the model's spam model. Both are stored values whose payload ends with the
// archived root; numbers little-endian, a list is relptr:i32 count:u32.
//
//   training data root 48/8
//     0 variant u8 (0, 1) | 4 relptr:i32 to the variant record (8-aligned)
//     | 8 list<sample 36/4> | 16 u64 | 24 list<sample 36/4> | 32 u64 | 40 u64
//   variant record 0 (56): 0 [16] | 16 [16] | 32 list<pair 16/8> | 40 u32
//     | 48 f64
//   variant record 1 (112): 0 u64 | 8 [16] | 24 f64 | 32 list<pair> | 40 f32
//     | 48 f64 | 56 [16] | 72 [16] | 88 list<pair> | 96 f32 | 104 f64
//   pair 16/8: 0 f32 | 8 f64
//
//   classifier model root 32/8
//     0 variant u8 (0, 1, 2)
//     variant 0: 4 list<u32 4/4> | 12 u32 | 16 u64
//     variant 1: 4 list<u32> | 12 list<u32> | 20 f32 | 24 u64
//     variant 2: nothing further
//
// Every payload is validated, whether or not its check value was verified:
// each referenced record and list is aligned, does not wrap, ends inside
// the payload before the record that refers to it, and starts no earlier
// than the end of what was claimed before it (the variant record, then its
// pair lists, then the two sample lists; the classifier's first list
// before its second).
#pragma once

#include <array>
#include <expected>
#include <string_view>

#include "model/global.h"
#include "v016/store/bytes.h"
#include "v016/trc/error.h"

namespace source_v016 {

std::expected<model::SpamModel, v016::trc::Error> decode_spam_training_data(v016::store::ByteView stored);
std::expected<model::SpamModel, v016::trc::Error> decode_spam_classifier_model(v016::store::ByteView stored);

struct SpamModelBlob {
  std::string_view key;
  std::string_view kind_name;
  std::expected<model::SpamModel, v016::trc::Error> (*decode)(v016::store::ByteView stored);
};

// The blobs in the order they are read: the training data, then the model.
inline constexpr std::array<SpamModelBlob, 2> kSpamModelBlobs{{
    {"TARNWICK_SPAM_TRAIN_DATA.lz4", "spamTrainer", decode_spam_training_data},
    {"TARNWICK_SPAM_CLASSIFIER_MODEL.lz4", "spamClassifier", decode_spam_classifier_model},
}};

}  // namespace source_v016
