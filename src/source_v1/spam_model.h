// The version 1 spam model of a source: the training state blob, then the
// classifier model blob, each decoded from its stored value block
// (v1/spam_filter/model_archive.h).
#pragma once

#include <variant>
#include <vector>

#include "model/global.h"
#include "model/report_item.h"
#include "model/result.h"
#include "v1/spam_filter/model_archive.h"
#include "v1/store/blob/blob_store.h"

namespace source_v1 {

// One decoded blob, or the report item of one that does not decode
// ("undecodable v1 spam model: {}", skipped warning, "spamTrainer" or
// "spamClassifier", id 0); in blob order, absent blobs left out.
using SpamModelPart =
    std::variant<v1::spam_filter::TrainingState, v1::spam_filter::ClassifierModel, model::ReportItem>;

// A failed blob read fails the whole call.
model::Result<std::vector<SpamModelPart>> read_spam_model(const v1::store::BlobStore& blobs,
                                                          const v1::store::BlobKeyRing& ring);

// The decoded blobs in the model's form.
model::SpamModel to_model(const v1::spam_filter::ClassifierModel& model);
model::SpamModel to_model(const v1::spam_filter::TrainingState& state);

// The spam_model page: the decoded blobs as records, the undecodable ones as
// items; no next cursor.
model::Result<model::GlobalPage> spam_model_page(const v1::store::BlobStore& blobs, const v1::store::BlobKeyRing& ring);

}  // namespace source_v1
