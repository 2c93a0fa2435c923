#include "source_v1/spam_model.h"

#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "v1/store/archive.h"

namespace source_v1 {
namespace {

model::ReportItem undecodable(const v1::trc::Error& error, std::string_view object) {
  model::ReportItem item;
  item.message = "undecodable v1 spam model: " + error.to_string();
  item.object = model::ReportObject::named(std::string(object), 0);
  item.category = model::ReportCategory::Skipped;
  item.severity = model::Severity::Warning;
  return item;
}

}  // namespace

model::Result<std::vector<SpamModelPart>> read_spam_model(const v1::store::BlobStore& blobs,
                                                          const v1::store::BlobKeyRing& ring) {
  std::vector<SpamModelPart> out;
  for (bool trainer : {true, false}) {
    const std::string_view key = trainer ? v1::spam_filter::kTrainerBlobKey : v1::spam_filter::kClassifierBlobKey;
    const std::string_view object =
        model::spam_kind_object_name(trainer ? model::SpamKind::Trainer : model::SpamKind::Classifier);
    auto blob = blobs.get_blob(v1::store::ByteView(reinterpret_cast<const uint8_t*>(key.data()), key.size()), ring,
                               v1::store::BlobRange::whole());
    if (!blob) return std::unexpected(adapter_v1::from_v1_trc(std::move(blob.error())));
    if (!*blob) continue;
    auto block = v1::store::Archive::unpack(**blob);
    if (!block) {
      out.emplace_back(undecodable(block.error(), object));
      continue;
    }
    if (trainer) {
      auto state = v1::spam_filter::read_training_state(block->payload);
      if (state) {
        out.emplace_back(std::move(*state));
      } else {
        out.emplace_back(undecodable(state.error(), object));
      }
    } else {
      auto model = v1::spam_filter::read_classifier(block->payload);
      if (model) {
        out.emplace_back(std::move(*model));
      } else {
        out.emplace_back(undecodable(model.error(), object));
      }
    }
  }
  return out;
}

model::SpamModel to_model(const v1::spam_filter::ClassifierModel& m) {
  using Kind = v1::spam_filter::ClassifierModel::Kind;
  model::SpamClassifierModel out;
  if (m.kind == Kind::FtrlFh) {
    out.value = model::SpamFtrlFh{m.weights, m.value32, m.value64};
  } else if (m.kind == Kind::FtrlCcfh) {
    out.value = model::SpamFtrlCcfh{m.weights, m.indicator_weights, m.value32, m.value64};
  } else {
    out.value = model::SpamDisabled{};
  }
  return model::SpamModel{out};
}

model::SpamModel to_model(const v1::spam_filter::TrainingState& s) {
  model::SpamTrainingData out;
  for (const auto& o : s.optimizers) {
    model::SpamOptimizerState state;
    state.head = o.scalars;
    for (const auto& [a, b] : o.entries) state.pairs.push_back({a, b});
    state.number_32 = o.value32;
    state.float_64 = o.value64;
    out.states.push_back(std::move(state));
  }
  out.first_samples = s.first;
  out.second_samples = s.second;
  out.numbers = {s.value64, platform::codec::decode_fixed_le<uint64_t>(s.scalars.data()),
                 platform::codec::decode_fixed_le<uint64_t>(s.scalars.data() + 8)};
  return model::SpamModel{out};
}

model::Result<model::GlobalPage> spam_model_page(const v1::store::BlobStore& blobs, const v1::store::BlobKeyRing& ring) {
  auto parts = read_spam_model(blobs, ring);
  if (!parts) return std::unexpected(std::move(parts.error()));
  std::vector<model::SpamModel> records;
  model::GlobalPage page;
  for (auto& part : *parts) {
    if (auto* item = std::get_if<model::ReportItem>(&part)) {
      page.items.push_back(std::move(*item));
    } else if (const auto* state = std::get_if<v1::spam_filter::TrainingState>(&part)) {
      records.push_back(to_model(*state));
    } else {
      records.push_back(to_model(std::get<v1::spam_filter::ClassifierModel>(part)));
    }
  }
  page.records = std::move(records);
  return page;
}

}  // namespace source_v1
