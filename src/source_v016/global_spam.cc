#include "source_v016/global_spam.h"

#include <cstring>

#include <fmt/format.h>

#include "generic/store/archive_validator.h"
#include "source_v016/field_reader.h"
#include "v016/store/archive.h"

namespace source_v016 {
namespace {

using generic::store::ArchiveValidator;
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

// Reads of a payload the validation above has already checked.
using records::FieldReader;

template <std::size_t N>
std::array<uint8_t, N> fixed_bytes(FieldReader& r, std::size_t pos) {
  std::array<uint8_t, N> out{};
  const ByteView b = r.raw(pos, N);
  if (b.size() == N) std::memcpy(out.data(), b.data(), N);
  return out;
}

std::vector<model::SpamWeightPair> pairs(FieldReader& r, std::size_t field) {
  std::vector<model::SpamWeightPair> out;
  const FieldReader::Items items = r.list(field, 16);
  for (std::size_t i = 0; i < items.count; ++i) out.push_back({r.u32(items.at(i)), r.u64(items.at(i) + 8)});
  return out;
}

std::vector<model::SpamSample> samples(FieldReader& r, std::size_t field) {
  std::vector<model::SpamSample> out;
  const FieldReader::Items items = r.list(field, 36);
  for (std::size_t i = 0; i < items.count; ++i) out.push_back(fixed_bytes<36>(r, items.at(i)));
  return out;
}

std::vector<uint32_t> words(FieldReader& r, std::size_t field) {
  std::vector<uint32_t> out;
  const FieldReader::Items items = r.list(field, 4);
  for (std::size_t i = 0; i < items.count; ++i) out.push_back(r.u32(items.at(i)));
  return out;
}

// One optimiser state whose head starts at `at` in the variant record.
model::SpamOptimizerState state(FieldReader& r, std::size_t at) {
  model::SpamOptimizerState out;
  out.head = fixed_bytes<32>(r, at);
  out.pairs = pairs(r, at + 32);
  out.number_32 = r.u32(at + 40);
  out.float_64 = r.u64(at + 48);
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

  FieldReader r(p);
  model::SpamTrainingData out;
  const std::size_t record =
      static_cast<std::size_t>(static_cast<int64_t>(root + 4) + static_cast<int32_t>(r.u32(root + 4)));
  out.states.push_back(state(r, record));
  if (variant == 1) out.states.push_back(state(r, record + 56));
  out.first_samples = samples(r, root + 8);
  out.second_samples = samples(r, root + 24);
  out.numbers = {r.u64(root + 16), r.u64(root + 32), r.u64(root + 40)};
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

  FieldReader r(p);
  model::SpamClassifierModel out;
  switch (variant) {
    case 0:
      out.value = model::SpamFtrlFh{words(r, root + 4), r.u32(root + 12),
                                                     r.u64(root + 16)};
      break;
    case 1:
      out.value = model::SpamFtrlCcfh{words(r, root + 4), words(r, root + 12),
                                                       r.u32(root + 20), r.u64(root + 24)};
      break;
    default:
      out.value = model::SpamDisabled{};
      break;
  }
  return model::SpamModel{std::move(out)};
}

}  // namespace source_v016
