// The settings build driver: runs the readers of every settings area in a
// fixed order over one start-up context and assembles the settings core.
// It never fails: every problem a reader meets is an issue or a warning in
// the context and the setting takes its default, so the caller always gets
// a complete core and decides from the context whether to go on.
//
// Order (and so the order of the issues): metadata; e-mail and mail store
// (Email, Encryption, DataRetention, SieveUserInterpreter, Search, Jmap,
// FileStorage, Calendar, AddressBook, SystemSettings, Authentication, the
// default Domain); blob keys (SymmetricKey, Email, FileStorage); system
// scripts; network; SMTP; JMAP with its capabilities (Email, Calendar,
// AddressBook, SieveUserInterpreter again); IMAP; OAuth; metrics; spam filter;
// groupware.
//
// REQUIRES: the context is used by no one else during the call.
#pragma once

#include <memory>

#include "v1/common/core.h"

namespace v1::common::config {

std::unique_ptr<Core> build(v1::store::build::StoreSet stores, v1::store::registry::Bootstrap& context);

}  // namespace v1::common::config
