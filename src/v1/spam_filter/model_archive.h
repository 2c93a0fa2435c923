// The spam classifier's two blobs and the archives inside them: each blob
// is a stored value block whose payload is a zero-copy archive (fields
// little-endian and unaligned, root last; an array is offset:i32le from the
// field and count:u32le; every array lies before the object pointing to it,
// after the array claimed before it).
//
//   classifier (29) := tag:u8 (0 FtrlFh | 1 FtrlCcfh | 2 Disabled)
//                      FtrlFh:   weights:array<u32> value32:u32 value64:u64 (8 bytes unused)
//                      FtrlCcfh: weights:array<u32> indicators:array<u32> value32:u32 value64:u64
//   training (45)   := tag:u8 (0 FtrlFh | 1 FtrlCcfh) optimizers:i32 -> tag 0: 1 state, tag 1: 2 states
//                      first:array<entry36> value64:u64 second:array<entry36> scalars:16
//   state (52)      := scalars:32 entries:array<(u32 u64)> value32:u32 value64:u64
//
// The meaning of the scalar fields belongs to the classifier; they are kept
// as read so that two reads of one blob compare equal.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "v1/trc/error.h"

namespace v1::spam_filter {

inline constexpr std::string_view kClassifierBlobKey = "TARNWICK_SPAM_CLASSIFIER_MODEL.lz4";
inline constexpr std::string_view kTrainerBlobKey = "TARNWICK_SPAM_TRAIN_DATA.lz4";
inline constexpr std::size_t kClassifierRootSize = 29;
inline constexpr std::size_t kTrainingRootSize = 45;

struct ClassifierModel {
  enum class Kind : uint8_t { FtrlFh = 0, FtrlCcfh = 1, Disabled = 2 };
  Kind kind = Kind::Disabled;
  std::vector<uint32_t> weights;
  std::vector<uint32_t> indicator_weights;  // FtrlCcfh
  uint32_t value32 = 0;
  uint64_t value64 = 0;
  friend bool operator==(const ClassifierModel&, const ClassifierModel&) = default;
};

struct OptimizerState {
  std::array<uint8_t, 32> scalars{};
  std::vector<std::pair<uint32_t, uint64_t>> entries;
  uint32_t value32 = 0;
  uint64_t value64 = 0;
  friend bool operator==(const OptimizerState&, const OptimizerState&) = default;
};

using TrainingEntry = std::array<uint8_t, 36>;

struct TrainingState {
  uint8_t tag = 0;                          // 0 FtrlFh (one optimizer), 1 FtrlCcfh (two)
  std::vector<OptimizerState> optimizers;   // as many as the tag says
  std::vector<TrainingEntry> first;
  uint64_t value64 = 0;
  std::vector<TrainingEntry> second;
  std::array<uint8_t, 16> scalars{};
  friend bool operator==(const TrainingState&, const TrainingState&) = default;
};

// The archive payloads; fail when a count or offset does not fit or (for
// the training state) the optimizer count does not match the tag.
std::expected<std::vector<uint8_t>, std::string> archive_classifier(const ClassifierModel& model);
std::expected<std::vector<uint8_t>, std::string> archive_training_state(const TrainingState& state);

// Reads an unpacked payload. Shorter than the root: "store.data-corruption"
// with details "Archive size mismatch, expected {} bytes but got {} bytes.";
// an unknown tag or a range outside the rules: "store.deserialize-error"
// with the payload as value, details "Archive access failed" and a reason.
std::expected<ClassifierModel, trc::Error> read_classifier(std::span<const uint8_t> payload);
std::expected<TrainingState, trc::Error> read_training_state(std::span<const uint8_t> payload);

}  // namespace v1::spam_filter
