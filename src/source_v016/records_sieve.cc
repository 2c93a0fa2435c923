// Sieve script records.
#include "source_v016/records_sieve.h"

#include <algorithm>

#include "adapter_v016/store_error.h"
#include "platform/try.h"
#include "source_v016/field_reader.h"
#include "source_v016/store_access.h"
#include "v016/store/archive_access.h"

namespace source_v016::records {

model::Result<SieveScript> decode_sieve_script(const v016::store::Archive& archive, uint32_t document_id) {
  auto root = archive.access(v016::store::ArchivedType::SieveScript);
  if (!root) return std::unexpected(adapter_v016::into_model_error(std::move(root.error())));
  FieldReader f(root->payload);
  const std::size_t r = root->offset;
  SieveScript s;
  s.document_id = document_id;
  s.name = f.text(r);
  const auto hash = f.raw(r + 8, 32);
  if (hash.size() == 32) std::copy(hash.begin(), hash.end(), s.blob_hash.begin());
  s.size = f.u32(r + 40);
  if (f.option(r + 48)) {
    VacationResponse v;
    if (f.option(r + 56)) v.from_date = f.u64(r + 64);
    if (f.option(r + 72)) v.to_date = f.u64(r + 80);
    if (f.option(r + 88)) v.subject = f.text(r + 92);
    if (f.option(r + 100)) v.text_body = f.text(r + 104);
    if (f.option(r + 112)) v.html_body = f.text(r + 116);
    s.vacation = std::move(v);
  }
  if (!f.ok()) return std::unexpected(conversion_error(root->payload));
  return s;
}

model::Result<model::SourceObject> sieve_script_object(const v016::store::Archive& archive, uint32_t document_id) {
  TW_TRY(SieveScript script, decode_sieve_script(archive, document_id));
  model::SourceObject object(document_id, false);
  object.blob = script.blob_hash;
  object.blob_size = script.size;
  object.value = std::move(script);
  return object;
}

}  // namespace source_v016::records
