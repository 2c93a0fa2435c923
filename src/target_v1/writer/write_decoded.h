// The decoded source record a writer expects in a source object: the source
// adapter hands each object over with its record in `SourceObject::value`.
// An object without it is a fault of the caller, fatal for the run.
#pragma once

#include <string>

#include "model/collection.h"
#include "model/object_batch.h"
#include "model/result.h"

namespace target_v1::writer {

template <class Record>
model::Result<const Record*> decoded_record(const model::SourceObject& object, model::Collection collection) {
  if (const auto* record = object.get_if<Record>()) return record;
  return std::unexpected(model::Error::fatal("a " + std::string(model::collection_name(collection)) +
                                             " object reached the v1 target without its decoded record"));
}

}  // namespace target_v1::writer
