#include "v016/store/archived_mail.h"

#include <array>

#include "platform/text/ascii.h"
#include "v016/store/archive.h"
#include "v016/store/archive_writer.h"

namespace v016::store {
namespace {

using v016::types::Keyword;

constexpr uint8_t kPlainFlags = 0xA0;
constexpr uint8_t kVersionedFlags = 0xE0;

Result<Bytes> pack_plain(ArchiveWriter&& w) {
  auto payload = std::move(w).finish();
  if (!payload) return std::unexpected(std::move(payload.error()));
  return pack_archived(*payload, kPlainFlags, 0);
}

// Keyword items: tag-0 texts first, unaligned, then the 12-byte items.
ListRef write_keyword_items(ArchiveWriter& w, const std::vector<Keyword>& keywords) {
  std::vector<ListRef> texts(keywords.size());
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (keywords[i].is_other()) texts[i] = w.boxed(std::string_view(keywords[i].other_text()));
  }
  return w.array(keywords.size(), 12, 4, [&](std::size_t i, std::size_t at) {
    w.put<uint8_t>(at, keywords[i].tag());
    if (keywords[i].is_other()) w.put_list(at + 4, texts[i]);
  });
}

ListRef write_acl_entries(ArchiveWriter& w, const std::vector<AclEntry>& acl) {
  return w.array(acl.size(), 16, 8, [&](std::size_t i, std::size_t at) {
    w.put<uint32_t>(at, acl[i].account_id);
    w.put<uint64_t>(at + 8, acl[i].rights);
  });
}

void put_optional_string(ArchiveWriter& w, std::size_t tag_at, std::size_t string_at,
                         const std::optional<StringRef>& s) {
  w.put_tag(tag_at, s.has_value());
  if (s) w.put_string(string_at, *s);
}

std::optional<StringRef> optional_string(ArchiveWriter& w, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return w.string(*text);
}

// EmailAddress items (20/4) of an identity's address list.
ListRef write_email_addresses(ArchiveWriter& w, const std::vector<EmailAddress>& list) {
  std::vector<std::pair<std::optional<StringRef>, StringRef>> refs;
  refs.reserve(list.size());
  for (const auto& a : list) {
    auto name = optional_string(w, a.name);
    refs.emplace_back(name, w.string(a.email));
  }
  return w.array(list.size(), 20, 4, [&](std::size_t i, std::size_t at) {
    put_optional_string(w, at, at + 4, refs[i].first);
    w.put_string(at + 12, refs[i].second);
  });
}

// The out-of-line data of a submission Address, and what its 20 bytes need.
struct AddressRefs {
  StringRef email;
  std::optional<ListRef> parameters;
};

AddressRefs write_address_data(ArchiveWriter& w, const SubmissionAddress& a) {
  AddressRefs refs{w.string(a.email), std::nullopt};
  if (a.parameters) {
    const auto& params = *a.parameters;
    std::vector<std::pair<StringRef, std::optional<StringRef>>> texts;
    texts.reserve(params.size());
    for (const auto& [name, value] : params) {
      auto n = w.string(name);
      texts.emplace_back(n, optional_string(w, value));
    }
    refs.parameters = w.array(params.size(), 20, 4, [&](std::size_t i, std::size_t at) {
      w.put_string(at, texts[i].first);
      put_optional_string(w, at + 8, at + 12, texts[i].second);
    });
  }
  return refs;
}

void put_address(ArchiveWriter& w, std::size_t at, const AddressRefs& refs) {
  w.put_string(at, refs.email);
  w.put_tag(at + 8, refs.parameters.has_value());
  if (refs.parameters) w.put_list(at + 12, *refs.parameters);
}

constexpr std::array<std::string_view, 12> kMailboxRoles = {
    "inbox", "trash", "junk", "drafts", "archive", "sent", "shared", "important", "", "memos", "scheduled", "snoozed"};

}  // namespace

uint8_t mailbox_role_tag(std::optional<std::string_view> role) {
  if (!role) return Mailbox::kNoRole;
  for (std::size_t i = 0; i < kMailboxRoles.size(); ++i) {
    if (i != Mailbox::kNoRole && platform::text::equal_ignoring_ascii_case(*role, kMailboxRoles[i])) {
      return static_cast<uint8_t>(i);
    }
  }
  return Mailbox::kNoRole;
}

Result<Bytes> encode_message_data(const MessageData& value, uint64_t change_id) {
  ArchiveWriter w;
  const ListRef mailboxes = w.array(value.mailboxes.size(), 8, 4, [&](std::size_t i, std::size_t at) {
    w.put<uint32_t>(at, value.mailboxes[i].first);
    w.put<uint32_t>(at + 4, value.mailboxes[i].second);
  });
  const ListRef keywords = write_keyword_items(w, value.keywords);
  const std::size_t root = w.reserve(24, 4);
  w.put_list(root, mailboxes);
  w.put_list(root + 8, keywords);
  w.put<uint32_t>(root + 16, value.thread_id);
  w.put<uint32_t>(root + 20, value.size);
  auto payload = std::move(w).finish();
  if (!payload) return std::unexpected(std::move(payload.error()));
  return pack_archived(*payload, kVersionedFlags, change_id);
}

Result<Bytes> encode_keyword_list(const std::vector<Keyword>& keywords) {
  ArchiveWriter w;
  const ListRef items = write_keyword_items(w, keywords);
  w.put_list(w.reserve(8, 4), items);
  return pack_plain(std::move(w));
}

Result<Bytes> encode_mailbox(const Mailbox& value) {
  ArchiveWriter w;
  const StringRef name = w.string(value.name);
  const ListRef subscribers = w.numbers(std::span<const uint32_t>(value.subscribers));
  const ListRef acl = write_acl_entries(w, value.acl);
  const std::size_t root = w.reserve(44, 4);
  w.put_string(root, name);
  w.put<uint8_t>(root + 8, value.role);
  w.put<uint32_t>(root + 12, value.parent);
  w.put_tag(root + 16, value.sort_order.has_value());
  if (value.sort_order) w.put<uint32_t>(root + 20, *value.sort_order);
  w.put<uint32_t>(root + 24, value.uid_validity);
  w.put_list(root + 28, subscribers);
  w.put_list(root + 36, acl);
  return pack_plain(std::move(w));
}

Result<Bytes> encode_identity(const Identity& value) {
  ArchiveWriter w;
  const StringRef name = w.string(value.name);
  const StringRef email = w.string(value.email);
  std::optional<ListRef> reply_to;
  if (value.reply_to) reply_to = write_email_addresses(w, *value.reply_to);
  std::optional<ListRef> bcc;
  if (value.bcc) bcc = write_email_addresses(w, *value.bcc);
  const StringRef text_signature = w.string(value.text_signature);
  const StringRef html_signature = w.string(value.html_signature);
  const std::size_t root = w.reserve(56, 4);
  w.put_string(root, name);
  w.put_string(root + 8, email);
  w.put_tag(root + 16, reply_to.has_value());
  if (reply_to) w.put_list(root + 20, *reply_to);
  w.put_tag(root + 28, bcc.has_value());
  if (bcc) w.put_list(root + 32, *bcc);
  w.put_string(root + 40, text_signature);
  w.put_string(root + 48, html_signature);
  return pack_plain(std::move(w));
}

Result<Bytes> encode_email_submission(const EmailSubmission& value) {
  ArchiveWriter w;
  const AddressRefs sender = write_address_data(w, value.sender);
  std::vector<AddressRefs> recipient_refs;
  recipient_refs.reserve(value.recipients.size());
  for (const auto& r : value.recipients) recipient_refs.push_back(write_address_data(w, r));
  const ListRef recipients = w.array(value.recipients.size(), 20, 4, [&](std::size_t i, std::size_t at) {
    put_address(w, at, recipient_refs[i]);
  });
  std::vector<std::pair<StringRef, StringRef>> delivery_texts;
  delivery_texts.reserve(value.delivery.size());
  for (const auto& d : value.delivery) {
    auto recipient = w.string(d.recipient);
    delivery_texts.emplace_back(recipient, w.string(d.smtp_reply));
  }
  const ListRef delivery = w.array(value.delivery.size(), 20, 4, [&](std::size_t i, std::size_t at) {
    w.put_string(at, delivery_texts[i].first);
    w.put_string(at + 8, delivery_texts[i].second);
    w.put<uint8_t>(at + 16, value.delivery[i].delivered);
    w.put_tag(at + 17, value.delivery[i].displayed);
  });
  const std::size_t root = w.reserve(80, 8);
  w.put<uint32_t>(root, value.identity_id);
  w.put<uint32_t>(root + 4, value.email_id);
  w.put<uint32_t>(root + 8, value.thread_id);
  w.put<uint64_t>(root + 16, value.send_time);
  w.put_tag(root + 24, value.number.has_value());
  if (value.number) w.put<uint64_t>(root + 32, *value.number);
  w.put<uint8_t>(root + 40, value.undo_status);
  put_address(w, root + 44, sender);
  w.put_list(root + 64, recipients);
  w.put_list(root + 72, delivery);
  return pack_plain(std::move(w));
}

Result<Bytes> encode_sieve_script(const SieveScript& value) {
  ArchiveWriter w;
  const StringRef name = w.string(value.name);
  std::optional<StringRef> subject, text_body, html_body;
  if (value.vacation) {
    subject = optional_string(w, value.vacation->subject);
    text_body = optional_string(w, value.vacation->text_body);
    html_body = optional_string(w, value.vacation->html_body);
  }
  const std::size_t root = w.reserve(128, 8);
  w.put_string(root, name);
  w.put_bytes(root + 8, value.blob_hash);
  w.put<uint32_t>(root + 40, value.size);
  w.put_tag(root + 48, value.vacation.has_value());
  if (value.vacation) {
    const VacationResponse& v = *value.vacation;
    w.put_tag(root + 56, v.from_date.has_value());
    if (v.from_date) w.put<uint64_t>(root + 64, *v.from_date);
    w.put_tag(root + 72, v.to_date.has_value());
    if (v.to_date) w.put<uint64_t>(root + 80, *v.to_date);
    put_optional_string(w, root + 88, root + 92, subject);
    put_optional_string(w, root + 100, root + 104, text_body);
    put_optional_string(w, root + 112, root + 116, html_body);
  }
  return pack_plain(std::move(w));
}

}  // namespace v016::store
