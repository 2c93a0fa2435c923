// Sieve script records (collection 5).
//
//   script root (128/8) :=
//     name:text 0   blob hash:32 bytes 8   size:u32 40
//     vacation present:option tag 48; when present:
//       from:option<u64> 56 (value 64)   to:option<u64> 72 (value 80)
//       subject:option<text> 88 (text 92)   text body:option<text> 100 (text 104)
//       html body:option<text> 112 (text 116)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/blob.h"
#include "model/records/v016/mail.h"
#include "model/result.h"
#include "model/source_types.h"
#include "v016/store/archive.h"

namespace source_v016::records {

using model::records::v016::VacationResponse;
using model::records::v016::SieveScript;

model::Result<SieveScript> decode_sieve_script(const v016::store::Archive& archive, uint32_t document_id);

// The script as a source object, referring to its script blob.
model::Result<model::SourceObject> sieve_script_object(const v016::store::Archive& archive, uint32_t document_id);

}  // namespace source_v016::records
