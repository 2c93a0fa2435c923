// Identity records.
#include "source_v016/records_identity.h"

#include "adapter_v016/store_error.h"
#include "platform/try.h"
#include "source_v016/store_access.h"
#include "v016/store/archive_access.h"

namespace source_v016::records {

std::optional<std::vector<EmailAddress>> decode_email_address_list(FieldReader& r, std::size_t pos) {
  if (!r.option(pos)) return std::nullopt;
  const auto items = r.list(pos + 4, 20);
  std::vector<EmailAddress> out;
  out.reserve(items.count);
  for (std::size_t i = 0; i < items.count && r.ok(); ++i) {
    const std::size_t a = items.at(i);
    EmailAddress address;
    if (r.option(a)) address.name = r.text(a + 4);
    address.email = r.text(a + 12);
    out.push_back(std::move(address));
  }
  return out;
}

model::Result<Identity> decode_identity(const v016::store::Archive& archive, uint32_t document_id) {
  auto root = archive.access(v016::store::ArchivedType::Identity);
  if (!root) return std::unexpected(adapter_v016::into_model_error(std::move(root.error())));
  FieldReader f(root->payload);
  const std::size_t r = root->offset;
  Identity id;
  id.document_id = document_id;
  id.name = f.text(r);
  id.email = f.text(r + 8);
  id.reply_to = decode_email_address_list(f, r + 16);
  id.bcc = decode_email_address_list(f, r + 28);
  id.text_signature = f.text(r + 40);
  id.html_signature = f.text(r + 48);
  if (!f.ok()) return std::unexpected(conversion_error(root->payload));
  return id;
}

model::Result<model::SourceObject> identity_object(const v016::store::Archive& archive, uint32_t document_id) {
  TW_TRY(Identity identity, decode_identity(archive, document_id));
  model::SourceObject object(document_id, false);
  object.field_lengths = {identity.text_signature.size(), identity.html_signature.size()};
  object.value = std::move(identity);
  return object;
}

}  // namespace source_v016::records
