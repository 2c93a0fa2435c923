// Identity records (collection 3) and the e-mail address lists they hold.
//
//   identity root (56/4) :=
//     name:text 0   email:text 8   reply-to:AddressList 16   bcc:AddressList 28
//     text signature:text 40   html signature:text 48
//   AddressList (12) := present:option tag 0   addresses:list<Address 20> 4
//   Address (20)     := name present:option tag 0   name:text 4   email:text 12
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/records/v016/mail.h"
#include "model/result.h"
#include "model/source_types.h"
#include "source_v016/field_reader.h"
#include "v016/store/archive.h"

namespace source_v016::records {

using model::records::EmailAddress;
using model::records::v016::Identity;

// The address list field at `pos`: none when its tag is 0.
std::optional<std::vector<EmailAddress>> decode_email_address_list(FieldReader& r, std::size_t pos);

model::Result<Identity> decode_identity(const v016::store::Archive& archive, uint32_t document_id);

// The identity as a source object; the two signatures are the lengths it
// adds to a batch's size estimate.
model::Result<model::SourceObject> identity_object(const v016::store::Archive& archive, uint32_t document_id);

}  // namespace source_v016::records
