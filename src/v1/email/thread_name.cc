#include "v1/email/thread_name.h"

#include "platform/hash/xxh3.h"
#include "v1/email/mime.h"

namespace v1::email {
namespace {

constexpr uint8_t kSubjectId = 1;
constexpr std::size_t kMaxSubject = 65534;

bool on_boundary(std::string_view s, std::size_t pos) {
  return pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80;
}

// The Subject header entries of the first part of the first message.
template <class F>
void for_subject_headers(const ArchivedMetadata& root, bool last_first, F&& f) {
  auto msg = root.message(0).value_or(MetadataMessage{});
  uint32_t first_part = root.message_count() == 0 ? 0 : msg.parts.start;
  auto part = root.part(first_part);
  if (!part) return;
  const std::size_t n = part->headers.count;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = last_first ? n - 1 - k : k;
    auto h = root.header(static_cast<std::size_t>(part->headers.start) + i);
    if (h && h->id == kSubjectId && !f(*h)) return;
  }
}

}  // namespace

std::string_view cut_at_char_boundary(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t cut = max;
  while (cut > 0 && !on_boundary(text, cut)) --cut;
  return text.substr(0, cut);
}

std::optional<std::string> stored_thread_name(const ArchivedMetadata& root) {
  std::string_view subject;
  if (auto msg = root.message(0)) {
    auto pool = root.text();
    if (pool && msg->subject.present() && msg->subject.offset <= pool->size() &&
        msg->subject.length <= pool->size() - msg->subject.offset && on_boundary(*pool, msg->subject.offset) &&
        on_boundary(*pool, msg->subject.offset + msg->subject.length))
      subject = pool->substr(msg->subject.offset, msg->subject.length);
  }
  std::string_view name = mime::thread_name(subject);
  if (!name.empty()) return std::string(name);
  int subjects = 0;
  for_subject_headers(root, false, [&](const MetadataHeader&) { return ++subjects < 2; });
  if (subjects >= 2) return std::nullopt;
  return std::string();
}

std::string thread_name_from_raw_headers(const ArchivedMetadata& root, v1::store::ByteView raw) {
  std::string result;
  const std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
  for_subject_headers(root, true, [&](const MetadataHeader& h) {
    std::size_t end = std::max(h.value_start, h.value_end);
    if (end > text.size()) return true;
    std::string_view value = text.substr(h.value_start, end - h.value_start);
    // The value ends after the first line feed not followed by a space or tab.
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\n' && (i + 1 >= value.size() || (value[i + 1] != ' ' && value[i + 1] != '\t'))) {
        value = value.substr(0, i + 1);
        break;
      }
    }
    std::string decoded = mime::decode_unstructured(value);
    std::string_view name = mime::thread_name(cut_at_char_boundary(decoded, kMaxSubject));
    if (name.empty()) return true;
    result = std::string(name);
    return false;
  });
  return result;
}

std::array<uint8_t, 16> thread_name_hash(std::string_view thread_name) {
  return platform::hash::xxh3_128(thread_name.empty() ? std::string_view("!") : thread_name).canonical();
}

void clear_thread_and_blob_entries(const ArchivedMetadata& root, v1::store::WriteBatch& batch,
                                   std::string_view thread_name) {
  namespace s = v1::store;
  batch.clear(s::AuxProperty{static_cast<uint8_t>(EmailField::Metadata)});
  batch.clear(s::AuxProperty{static_cast<uint8_t>(EmailField::SortKeys)});
  batch.clear(s::ValueIndex{static_cast<uint8_t>(EmailField::ThreadName), thread_name_hash(thread_name)});
  batch.clear(s::BlobLink{root.blob_hash(), s::BlobLink::Target::Document, 0});
}

}  // namespace v1::email
