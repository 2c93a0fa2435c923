// The document ids of one collection of an account in a version 0.16 store,
// read from the keys of the documents' stored values (field 50):
//
//   key := account:u32be collection:u8 field:u8 document:u32be
//
// The finalize of a rollback puts these lists into the account's change log.
#pragma once

#include <cstdint>
#include <vector>

#include "model/result.h"
#include "v016/store/store.h"

namespace target_v016::finalize {

// The per-key callback of the scan: the document id is the big-endian u32
// in the last four key bytes (the bytes before them are not examined: the
// scan's bounds fix them), appended to `out` zero-extended; the scan always
// goes on. A key shorter than four bytes ends the scan with the key
// reader's "store.data-corruption".
// REQUIRES: `out` outlives the callback.
v016::store::IterateCallback document_ids_callback(std::vector<uint64_t>& out);

// Every document id of (account, collection), ascending: one keys-only scan
// of field 50 from document 0 to document FFFFFFFF. A failed scan gives the
// store error with this step's causedBy as a model error (its class follows
// the store event) and no ids.
model::Result<std::vector<uint64_t>> collect_document_ids(const v016::store::Store& store, uint32_t account,
                                                          uint8_t collection);

}  // namespace target_v016::finalize
