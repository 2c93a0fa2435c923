// Version 0.16 store errors as model errors, for both version 0.16 adapters.
#pragma once

#include "model/error.h"
#include "v016/trc/error.h"

namespace adapter_v016 {

// The store error as a model error. Its first `value` pair is emptied
// first, so the raw stored bytes never reach a message; the message is the
// error's display text. Corrupt, undecodable and missing data (store.
// data-corruption, decompress-error, deserialize-error, not-found, registry.
// deserialization-error) is an account error, an unconfigured or unsupported
// store (store.not-configured, not-supported) fatal, every other event
// transient.
model::Error into_model_error(v016::trc::Error error);

}  // namespace adapter_v016
