// Version 1 store errors as model errors: the message is the error's display
// text; the class follows the event type. Writing a version 1 store (the
// target) uses from_v1_store; reading one as a source uses from_v1_trc,
// which empties the first `value` pair so raw stored bytes never reach a
// message, and never asks for a smaller batch. Neither message names the
// source-file locations of the error (its causedBy pairs).
//
//   store.data-corruption, decompress-error, deserialize-error, not-found,
//   registry.deserialization-error                 account error
//   store.not-configured, not-supported            fatal error
//   store.foundationdb-error, first `code` pair an integer 2101 or 2103
//                                                  batch too large (from_v1_store only)
//   anything else                                  transient error
#pragma once

#include "model/error.h"
#include "v1/trc/error.h"

namespace adapter_v1 {

model::Error from_v1_store(v1::trc::Error error);
model::Error from_v1_trc(v1::trc::Error error);

}  // namespace adapter_v1
