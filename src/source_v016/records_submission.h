// E-mail submission records (collection 4) and the envelope addresses they
// hold.
//
//   submission root (80/8) :=
//     ids:u32[2] 0   id:u32 8   time:u64 16   number:option<u64> 24 (tag 24,
//     value 32)   undo status:tag 40 (0..2)   sender:Address 44
//     recipients:list<Address 20> 64   delivery:list<Delivery 20> 72
//   Address (20)   := email:text 0   parameters present:option tag 8
//                     parameters:list<Parameter 20> 12
//   Parameter (20) := name:text 0   value present:option tag 8   value:text 12
//   Delivery (20)  := recipient:text 0   reply:text 8   delivered:tag 16 (0..3)
//                     displayed:tag 17 (0..1)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/records/v016/mail.h"
#include "model/result.h"
#include "model/source_types.h"
#include "source_v016/field_reader.h"
#include "v016/store/archive.h"

namespace source_v016::records {

using model::records::SubmissionAddress;
using model::records::v016::DeliveryStatus;
using model::records::v016::EmailSubmission;

// The envelope address at `pos`.
SubmissionAddress decode_submission_address(FieldReader& r, std::size_t pos);

model::Result<EmailSubmission> decode_submission(const v016::store::Archive& archive, uint32_t document_id);

model::Result<model::SourceObject> submission_object(const v016::store::Archive& archive, uint32_t document_id);

}  // namespace source_v016::records
