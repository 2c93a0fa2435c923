// E-mail submission records.
#include "source_v016/records_submission.h"

#include "adapter_v016/store_error.h"
#include "platform/try.h"
#include "source_v016/store_access.h"
#include "v016/store/archive_access.h"

namespace source_v016::records {

SubmissionAddress decode_submission_address(FieldReader& r, std::size_t pos) {
  SubmissionAddress out;
  out.email = r.text(pos);
  if (!r.option(pos + 8)) return out;
  const auto items = r.list(pos + 12, 20);
  auto& params = out.parameters.emplace();
  params.reserve(items.count);
  for (std::size_t i = 0; i < items.count && r.ok(); ++i) {
    const std::size_t p = items.at(i);
    std::string name = r.text(p);
    std::optional<std::string> value;
    if (r.option(p + 8)) value = r.text(p + 12);
    params.emplace_back(std::move(name), std::move(value));
  }
  return out;
}

model::Result<EmailSubmission> decode_submission(const v016::store::Archive& archive, uint32_t document_id) {
  auto root = archive.access(v016::store::ArchivedType::EmailSubmission);
  if (!root) return std::unexpected(adapter_v016::into_model_error(std::move(root.error())));
  FieldReader f(root->payload);
  const std::size_t r = root->offset;
  EmailSubmission s;
  s.document_id = document_id;
  s.ids = {f.u32(r), f.u32(r + 4), f.u32(r + 8)};
  s.time = f.u64(r + 16);
  if (f.option(r + 24)) s.number = f.u64(r + 32);
  s.undo_status = f.tag(r + 40, 2);
  s.sender = decode_submission_address(f, r + 44);
  const auto recipients = f.list(r + 64, 20);
  s.recipients.reserve(recipients.count);
  for (std::size_t i = 0; i < recipients.count && f.ok(); ++i) {
    s.recipients.push_back(decode_submission_address(f, recipients.at(i)));
  }
  const auto delivery = f.list(r + 72, 20);
  s.delivery_status.reserve(delivery.count);
  for (std::size_t i = 0; i < delivery.count && f.ok(); ++i) {
    const std::size_t d = delivery.at(i);
    DeliveryStatus status;
    status.recipient = f.text(d);
    status.smtp_reply = f.text(d + 8);
    status.delivered = f.tag(d + 16, 3);
    status.displayed = f.tag(d + 17, 1);
    s.delivery_status.push_back(std::move(status));
  }
  if (!f.ok()) return std::unexpected(conversion_error(root->payload));
  return s;
}

model::Result<model::SourceObject> submission_object(const v016::store::Archive& archive, uint32_t document_id) {
  TW_TRY(EmailSubmission submission, decode_submission(archive, document_id));
  return model::SourceObject(document_id, false, std::move(submission));
}

}  // namespace source_v016::records
