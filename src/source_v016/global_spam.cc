#include "source_v016/global_spam.h"

#include <cstring>

#include <fmt/format.h>

#include "generic/store/archive_validator.h"
#include "platform/codec/fixed.h"
#include "v016/store/archive.h"

namespace source_v016 {
namespace {

using generic::store::ArchiveValidator;
using platform::codec::decode_fixed_le;
using v016::store::ByteView;
using v016::trc::Key;
using v016::trc::StoreEvent;
using v016::trc::Value;

constexpr std::string_view kTrainingDecoder = "source_v016::decode_spam_training_data";
constexpr std::string_view kClassifierDecoder = "source_v016::decode_spam_classifier_model";

constexpr std::size_t kTrainingRoot = 48;
constexpr std::size_t kClassifierRoot = 32;

v016::trc::Error spam_size_mismatch(ByteView payload, std::size_t root, std::string_view decoder) {
  return v016::trc::Error(StoreEvent::DataCorruption)
      .details(fmt::format("Archive size mismatch, expected {} bytes but got {} bytes.", root, payload.size()))
      .ctx(Key::Value, Value::from_bytes(payload))
      .caused_by(decoder);
}

v016::trc::Error spam_access_failed(ByteView payload, std::string_view decoder, std::string reason) {
  return v016::trc::Error(StoreEvent::DeserializeError)
      .ctx(Key::Value, Value::from_bytes(payload))
      .ctx(Key::Details, Value::fixed("Archive access failed"))
      .caused_by(decoder)
      .reason(std::move(reason));
}

// Reads of a validated payload. Positions were checked by the validation;
// the reads are still kept inside the payload.
class SpamReads {
 public:
  explicit SpamReads(ByteView p) : p_(p) {}
  template <class T>
  T num(std::size_t pos) const {
    return pos <= p_.size() && p_.size() - pos >= sizeof(T) ? decode_fixed_le<T>(p_.data() + pos) : T{};
  }
  // The position a relative pointer at `field` leads to.
  std::size_t target(std::size_t field) const {
    return static_cast<std::size_t>(static_cast<int64_t>(field) + static_cast<int32_t>(num<uint32_t>(field)));
  }
  // The positions of the items of a list at `field`.
  template <class F>
  void each(std::size_t field, std::size_t size, F&& f) const {
    const std::size_t start = target(field);
    const uint32_t count = num<uint32_t>(field + 4);
    for (uint32_t i = 0; i < count; ++i) f(start + static_cast<std::size_t>(i) * size);
  }
  template <std::size_t N>
  std::array<uint8_t, N> bytes(std::size_t pos) const {
    std::array<uint8_t, N> out{};
    if (pos <= p_.size() && p_.size() - pos >= N) std::memcpy(out.data(), p_.data() + pos, N);
    return out;
  }

 private:
  ByteView p_;
};

std::vector<model::SpamWeightPair> pairs(const SpamReads& r, std::size_t field) {
  std::vector<model::SpamWeightPair> out;
  r.each(field, 16, [&](std::size_t at) { out.push_back({r.num<uint32_t>(at), r.num<uint64_t>(at + 8)}); });
  return out;
}

std::vector<model::SpamSample> samples(const SpamReads& r, std::size_t field) {
  std::vector<model::SpamSample> out;
  r.each(field, 36, [&](std::size_t at) { out.push_back(r.bytes<36>(at)); });
  return out;
}

std::vector<uint32_t> words(const SpamReads& r, std::size_t field) {
  std::vector<uint32_t> out;
  r.each(field, 4, [&](std::size_t at) { out.push_back(r.num<uint32_t>(at)); });
  return out;
}

// One optimiser state whose head starts at `at` in the variant record.
model::SpamOptimizerState state(const SpamReads& r, std::size_t at) {
  model::SpamOptimizerState out;
  out.head = r.bytes<32>(at);
  out.pairs = pairs(r, at + 32);
  out.number_32 = r.num<uint32_t>(at + 40);
  out.float_64 = r.num<uint64_t>(at + 48);
  return out;
}

}  // namespace

std::expected<model::SpamModel, v016::trc::Error> decode_spam_training_data(ByteView stored) {
  auto archive = v016::store::Archive::unpack(stored);
  if (!archive) return std::unexpected(std::move(archive.error()));
  const ByteView p = archive->payload.view();
  if (p.size() < kTrainingRoot) return std::unexpected(spam_size_mismatch(p, kTrainingRoot, kTrainingDecoder));

  ArchiveValidator v(p);
  std::size_t root = 0;
  if (!v.root(kTrainingRoot, 8, root)) return std::unexpected(spam_access_failed(p, kTrainingDecoder, "misaligned root"));
  v.tag(root, 1);
  if (!v.ok()) return std::unexpected(spam_access_failed(p, kTrainingDecoder, "invalid variant"));
  const uint8_t variant = p[root];
  v.pointed(root + 4, variant == 0 ? 56 : 112, 8, [&](std::size_t at) {
    v.plain_list(at + 32, 16, 8);
    if (variant == 1) v.plain_list(at + 88, 16, 8);
  });
  if (!v.ok()) return std::unexpected(spam_access_failed(p, kTrainingDecoder, "invalid variant record"));
  v.plain_list(root + 8, 36, 4);
  v.plain_list(root + 24, 36, 4);
  if (!v.ok()) return std::unexpected(spam_access_failed(p, kTrainingDecoder, "invalid sample list"));

  const SpamReads r(p);
  model::SpamTrainingData out;
  const std::size_t record = r.target(root + 4);
  out.states.push_back(state(r, record));
  if (variant == 1) out.states.push_back(state(r, record + 56));
  out.first_samples = samples(r, root + 8);
  out.second_samples = samples(r, root + 24);
  out.numbers = {r.num<uint64_t>(root + 16), r.num<uint64_t>(root + 32), r.num<uint64_t>(root + 40)};
  return model::SpamModel{std::move(out)};
}

std::expected<model::SpamModel, v016::trc::Error> decode_spam_classifier_model(ByteView stored) {
  auto archive = v016::store::Archive::unpack(stored);
  if (!archive) return std::unexpected(std::move(archive.error()));
  const ByteView p = archive->payload.view();
  if (p.size() < kClassifierRoot) return std::unexpected(spam_size_mismatch(p, kClassifierRoot, kClassifierDecoder));

  ArchiveValidator v(p);
  std::size_t root = 0;
  if (!v.root(kClassifierRoot, 8, root)) {
    return std::unexpected(spam_access_failed(p, kClassifierDecoder, "misaligned root"));
  }
  v.tag(root, 2);
  if (!v.ok()) return std::unexpected(spam_access_failed(p, kClassifierDecoder, "invalid variant"));
  const uint8_t variant = p[root];
  if (variant <= 1) v.plain_list(root + 4, 4, 4);
  if (variant == 1) v.plain_list(root + 12, 4, 4);
  if (!v.ok()) return std::unexpected(spam_access_failed(p, kClassifierDecoder, "invalid weight list"));

  const SpamReads r(p);
  model::SpamClassifierModel out;
  switch (variant) {
    case 0:
      out.value = model::SpamFtrlFh{words(r, root + 4), r.num<uint32_t>(root + 12),
                                                     r.num<uint64_t>(root + 16)};
      break;
    case 1:
      out.value = model::SpamFtrlCcfh{words(r, root + 4), words(r, root + 12),
                                                       r.num<uint32_t>(root + 20), r.num<uint64_t>(root + 24)};
      break;
    default:
      out.value = model::SpamDisabled{};
      break;
  }
  return model::SpamModel{std::move(out)};
}

}  // namespace source_v016
