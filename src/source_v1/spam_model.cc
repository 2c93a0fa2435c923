#include "source_v1/spam_model.h"

#include "adapter_v1/store_error.h"
#include "v1/store/archive.h"

namespace source_v1 {
namespace {

model::ReportItem undecodable(const v1::trc::Error& error, const char* object) {
  model::ReportItem item;
  item.message = "undecodable v1 spam model: " + error.to_string();
  item.object = model::ReportObject::named(object, 0);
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
    const char* object = trainer ? "spamTrainer" : "spamClassifier";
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

}  // namespace source_v1
