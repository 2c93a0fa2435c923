// The spam model write of the final run: each planned kind's blob is
// written in the version 1 stored-value form or deleted (so the server
// retrains), with a note when the blob store is external and may be shared
// with version 0.16.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/report_item.h"
#include "model/result.h"
#include "v1/spam_filter/model_archive.h"
#include "v1/store/store.h"

namespace v1::common {
struct Server;
}

namespace target_v1::global::spam {

// One entry of the plan: the kind's new value, or nothing to remove it.
struct SpamBlobUpdate {
  bool classifier = false;  // false: the trainer's training state
  std::optional<std::variant<v1::spam_filter::ClassifierModel, v1::spam_filter::TrainingState>> value;
};

// The label of an external blob store of a BlobStore variant ("sharded",
// "S3", ...); nothing for Default, the blobs kept in the data store.
std::optional<std::string> external_label(uint16_t blob_store_variant);

// Applies the plan (classifier first, then trainer). An empty plan touches
// nothing. Reads the BlobStore settings, then needs the started stage
// (`server`). Store errors end the call.
model::Result<std::vector<model::ReportItem>> write_spam_model(const v1::store::Store& store,
                                                               const v1::common::Server* server,
                                                               const std::vector<SpamBlobUpdate>& plan);

}  // namespace target_v1::global::spam
