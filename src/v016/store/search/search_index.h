// Removal of the full-text index entries of one document: every search key
// that the indexer wrote for it, read back from the document's archived
// full-text term index.
//
//   term index root 16/4 := terms: list<term 20/4> tokens: list<token 12/4>
//   term  := short term (len:u8 bytes[15]) fields:u32le (bit n: field n)
//   token := field:u8 pad[3] token: byte list
#pragma once

#include <cstdint>

#include "v016/store/archive_access.h"
#include "v016/store/value_class.h"
#include "v016/store/write_batch.h"

namespace v016::store::search {

// Appends to `batch` the delete of the document's term-less entry, then of
// one Short key per term and field (highest field first) and of one Long
// key per token, applying the commit-point rule after each.
// REQUIRES: `term_index` is a TermIndex root accessed from its archive.
void delete_index_entries(const ArchivedRoot& term_index, WriteBatch& batch, uint8_t index,
                          const SearchIndexClass::Target& target);

}  // namespace v016::store::search
