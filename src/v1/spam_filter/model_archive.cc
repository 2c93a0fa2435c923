#include "v1/spam_filter/model_archive.h"

#include <fmt/format.h>

#include <limits>

#include "generic/store/archive_validator.h"
#include "platform/codec/fixed.h"
#include "v1/store/store_error.h"

namespace v1::spam_filter {
namespace {

using platform::codec::decode_fixed_le;
constexpr std::size_t kStateSize = 52;

class Writer {
 public:
  std::vector<uint8_t> out;

  std::size_t pos() const { return out.size(); }
  void u8(uint8_t v) { out.push_back(v); }
  void u32(uint32_t v) { platform::codec::put_u32_le(out, v); }
  void u64(uint64_t v) { platform::codec::put_u64_le(out, v); }
  void bytes(std::span<const uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
  std::expected<void, std::string> rel(std::size_t target) {
    const int64_t r = static_cast<int64_t>(target) - static_cast<int64_t>(out.size());
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
      return std::unexpected(std::string("archive offset out of range"));
    u32(static_cast<uint32_t>(static_cast<int32_t>(r)));
    return {};
  }
  std::expected<void, std::string> array(std::size_t target, std::size_t count) {
    if (count > std::numeric_limits<uint32_t>::max()) return std::unexpected(std::string("archive array too long"));
    if (auto r = rel(target); !r) return r;
    u32(static_cast<uint32_t>(count));
    return {};
  }
  std::size_t u32s(const std::vector<uint32_t>& values) {
    const std::size_t at = pos();
    for (uint32_t v : values) u32(v);
    return at;
  }
  std::size_t entries(const std::vector<TrainingEntry>& values) {
    const std::size_t at = pos();
    for (const auto& e : values) bytes(e);
    return at;
  }
};

trc::Error size_mismatch(std::span<const uint8_t> payload, std::size_t root) {
  trc::Error e(trc::StoreEvent::DataCorruption);
  e.ctx(trc::Key::Details, trc::Value::string(fmt::format("Archive size mismatch, expected {} bytes but got {} bytes.",
                                                          root, payload.size())));
  return store::with_value(std::move(e), payload).caused_by(TW_TRC_LOCATION);
}

trc::Error access_failed(std::span<const uint8_t> payload, std::string reason) {
  return std::move(store::with_value(trc::Error(trc::StoreEvent::DeserializeError), payload)
                       .details("Archive access failed")
                       .caused_by(TW_TRC_LOCATION))
      .reason(std::move(reason));
}

std::vector<uint32_t> read_u32s(std::span<const uint8_t> p, std::size_t field) {
  const std::size_t at = static_cast<std::size_t>(static_cast<int64_t>(field) +
                                                  static_cast<int32_t>(decode_fixed_le<uint32_t>(p.data() + field)));
  const uint32_t n = decode_fixed_le<uint32_t>(p.data() + field + 4);
  std::vector<uint32_t> out(n);
  for (uint32_t i = 0; i < n; ++i) out[i] = decode_fixed_le<uint32_t>(p.data() + at + 4 * std::size_t{i});
  return out;
}

std::vector<TrainingEntry> read_entries(std::span<const uint8_t> p, std::size_t field) {
  const std::size_t at = static_cast<std::size_t>(static_cast<int64_t>(field) +
                                                  static_cast<int32_t>(decode_fixed_le<uint32_t>(p.data() + field)));
  const uint32_t n = decode_fixed_le<uint32_t>(p.data() + field + 4);
  std::vector<TrainingEntry> out(n);
  for (uint32_t i = 0; i < n; ++i) std::copy_n(p.begin() + static_cast<std::ptrdiff_t>(at + 36 * std::size_t{i}), 36, out[i].begin());
  return out;
}

OptimizerState read_state(std::span<const uint8_t> p, std::size_t at) {
  OptimizerState s;
  std::copy_n(p.begin() + static_cast<std::ptrdiff_t>(at), 32, s.scalars.begin());
  const std::size_t field = at + 32;
  const std::size_t start = static_cast<std::size_t>(static_cast<int64_t>(field) +
                                                     static_cast<int32_t>(decode_fixed_le<uint32_t>(p.data() + field)));
  const uint32_t n = decode_fixed_le<uint32_t>(p.data() + field + 4);
  for (uint32_t i = 0; i < n; ++i) {
    const std::size_t e = start + 12 * std::size_t{i};
    s.entries.emplace_back(decode_fixed_le<uint32_t>(p.data() + e), decode_fixed_le<uint64_t>(p.data() + e + 4));
  }
  s.value32 = decode_fixed_le<uint32_t>(p.data() + at + 40);
  s.value64 = decode_fixed_le<uint64_t>(p.data() + at + 44);
  return s;
}

}  // namespace

std::expected<std::vector<uint8_t>, std::string> archive_classifier(const ClassifierModel& model) {
  Writer w;
  const std::size_t weights = w.u32s(model.weights);
  const std::size_t indicators = w.u32s(model.indicator_weights);
  const std::size_t root = w.pos();
  w.u8(static_cast<uint8_t>(model.kind));
  switch (model.kind) {
    case ClassifierModel::Kind::FtrlFh:
      if (auto e = w.array(weights, model.weights.size()); !e) return std::unexpected(e.error());
      w.u32(model.value32);
      w.u64(model.value64);
      break;
    case ClassifierModel::Kind::FtrlCcfh:
      if (auto e = w.array(weights, model.weights.size()); !e) return std::unexpected(e.error());
      if (auto e = w.array(indicators, model.indicator_weights.size()); !e) return std::unexpected(e.error());
      w.u32(model.value32);
      w.u64(model.value64);
      break;
    case ClassifierModel::Kind::Disabled:
      break;
  }
  w.out.resize(root + kClassifierRootSize, 0);
  return std::move(w.out);
}

std::expected<std::vector<uint8_t>, std::string> archive_training_state(const TrainingState& state) {
  if (state.tag > 1 || state.optimizers.size() != std::size_t{state.tag} + 1u)
    return std::unexpected(std::string("the optimizer count does not match the training state's variant"));
  Writer w;
  std::vector<std::size_t> entries;
  for (const auto& s : state.optimizers) {
    entries.push_back(w.pos());
    for (const auto& [a, b] : s.entries) {
      w.u32(a);
      w.u64(b);
    }
  }
  const std::size_t optimizers = w.pos();
  for (std::size_t i = 0; i < state.optimizers.size(); ++i) {
    const auto& s = state.optimizers[i];
    w.bytes(s.scalars);
    if (auto e = w.array(entries[i], s.entries.size()); !e) return std::unexpected(e.error());
    w.u32(s.value32);
    w.u64(s.value64);
  }
  const std::size_t first = w.entries(state.first);
  const std::size_t second = w.entries(state.second);
  w.u8(state.tag);
  if (auto e = w.rel(optimizers); !e) return std::unexpected(e.error());
  if (auto e = w.array(first, state.first.size()); !e) return std::unexpected(e.error());
  w.u64(state.value64);
  if (auto e = w.array(second, state.second.size()); !e) return std::unexpected(e.error());
  w.bytes(state.scalars);
  return std::move(w.out);
}

std::expected<ClassifierModel, trc::Error> read_classifier(std::span<const uint8_t> payload) {
  if (payload.size() < kClassifierRootSize) return std::unexpected(size_mismatch(payload, kClassifierRootSize));
  generic::store::ArchiveValidator v(payload);
  std::size_t root = 0;
  v.root(kClassifierRootSize, 1, root);
  v.tag(root, 2);
  if (!v.ok()) return std::unexpected(access_failed(payload, "unknown classifier variant"));
  const auto kind = static_cast<ClassifierModel::Kind>(payload[root]);
  if (kind != ClassifierModel::Kind::Disabled) v.plain_list(root + 1, 4, 1);
  if (kind == ClassifierModel::Kind::FtrlCcfh) v.plain_list(root + 9, 4, 1);
  if (!v.ok()) return std::unexpected(access_failed(payload, "a weight array lies outside its place"));
  ClassifierModel m;
  m.kind = kind;
  if (kind == ClassifierModel::Kind::FtrlFh) {
    m.weights = read_u32s(payload, root + 1);
    m.value32 = decode_fixed_le<uint32_t>(payload.data() + root + 9);
    m.value64 = decode_fixed_le<uint64_t>(payload.data() + root + 13);
  } else if (kind == ClassifierModel::Kind::FtrlCcfh) {
    m.weights = read_u32s(payload, root + 1);
    m.indicator_weights = read_u32s(payload, root + 9);
    m.value32 = decode_fixed_le<uint32_t>(payload.data() + root + 17);
    m.value64 = decode_fixed_le<uint64_t>(payload.data() + root + 21);
  }
  return m;
}

std::expected<TrainingState, trc::Error> read_training_state(std::span<const uint8_t> payload) {
  if (payload.size() < kTrainingRootSize) return std::unexpected(size_mismatch(payload, kTrainingRootSize));
  generic::store::ArchiveValidator v(payload);
  std::size_t root = 0;
  v.root(kTrainingRootSize, 1, root);
  v.tag(root, 1);
  if (!v.ok()) return std::unexpected(access_failed(payload, "unknown training state variant"));
  const uint8_t tag = payload[root];
  const std::size_t states = std::size_t{tag} + 1;
  std::size_t optimizers = 0;
  v.pointed(root + 1, kStateSize * states, [&](std::size_t at) {
    optimizers = at;
    for (std::size_t i = 0; i < states; ++i) v.plain_list(at + i * kStateSize + 32, 12, 1);
  });
  v.plain_list(root + 5, 36, 1);
  v.plain_list(root + 21, 36, 1);
  if (!v.ok()) return std::unexpected(access_failed(payload, "a training state range lies outside its place"));
  TrainingState s;
  s.tag = tag;
  for (std::size_t i = 0; i < states; ++i) s.optimizers.push_back(read_state(payload, optimizers + i * kStateSize));
  s.first = read_entries(payload, root + 5);
  s.value64 = decode_fixed_le<uint64_t>(payload.data() + root + 13);
  s.second = read_entries(payload, root + 21);
  std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(root + 29), 16, s.scalars.begin());
  return s;
}

}  // namespace v1::spam_filter
