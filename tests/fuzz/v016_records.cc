// Stored objects of version 0.16 as the record decoder reads them: the first
// byte picks the collection, the rest is the archived payload, which is
// packed with a correct check value (the archive itself has a target of its
// own, v016_archive), so every change reaches the record decoder. A message
// takes two payloads, its data and its metadata:
//
//   input := collection:u8 payload                  collections 1..13
//          | 0x00 data_size:u16le data metadata     messages
//
// A term index (collection byte 0xFF) is read as the search index keeps it,
// down to the index entries it would delete.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "model/collection.h"
#include "source_v016/records.h"
#include "source_v016/records_groupware.h"
#include "source_v016/records_identity.h"
#include "source_v016/records_mail.h"
#include "source_v016/records_sieve.h"
#include "source_v016/records_submission.h"
#include "v016/store/archive.h"
#include "v016/store/archive_access.h"
#include "v016/store/search/search_index.h"
#include "v016/store/value_class.h"
#include "v016/store/write_batch.h"

namespace {

using v016::store::Archive;
using v016::store::ByteView;

constexpr uint32_t kFuzzDocumentId = 7;

v016::store::Result<Archive> packed_fuzz_archive(ByteView payload, uint8_t flags) {
  return Archive::unpack(Archive::pack(payload, flags));
}

void read_fuzzed_message(ByteView rest) {
  if (rest.size() < 2) return;
  const std::size_t data_size = rest[0] | (std::size_t{rest[1]} << 8);
  rest = rest.subspan(2);
  if (data_size > rest.size()) return;
  auto data = packed_fuzz_archive(rest.first(data_size), 0xE0);
  auto metadata = packed_fuzz_archive(rest.subspan(data_size), 0xA0);
  if (!data || !metadata) return;
  (void)source_v016::records::decode_email(*data, *metadata, kFuzzDocumentId);
}

void read_fuzzed_term_index(const Archive& archive) {
  auto root = archive.access(v016::store::ArchivedType::TermIndex);
  if (!root) return;
  v016::store::WriteBatch batch;
  v016::store::search::delete_index_entries(*root, batch, 0, v016::store::SearchIndexClass::Global{1});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  const ByteView rest(data + 1, size - 1);
  if (selector == 0) {
    read_fuzzed_message(rest);
    return 0;
  }
  // Groupware values carry a version slot, the mail values a check only.
  auto archive = packed_fuzz_archive(rest, selector >= 8 ? 0xE0 : 0xA0);
  if (!archive) return 0;
  namespace records = source_v016::records;
  using model::Collection;
  if (selector == 0xFF) {
    read_fuzzed_term_index(*archive);
    return 0;
  }
  if (selector >= model::COLLECTION_COUNT) return 0;
  const auto collection = static_cast<Collection>(selector);
  switch (collection) {
    case Collection::Mailbox:
      (void)records::decode_mailbox(*archive, kFuzzDocumentId);
      break;
    case Collection::Identity:
      (void)records::identity_object(*archive, kFuzzDocumentId);
      break;
    case Collection::EmailSubmission:
      (void)records::submission_object(*archive, kFuzzDocumentId);
      break;
    case Collection::SieveScript:
      (void)records::sieve_script_object(*archive, kFuzzDocumentId);
      break;
    default:
      if (records::is_groupware(collection)) (void)records::decode_groupware(collection, *archive, kFuzzDocumentId);
      break;
  }
  return 0;
}
