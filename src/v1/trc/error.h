// The error value of the version 1 server code: Error (an event type and an
// ordered list of context pairs, see basic_error.h) and its context Value.
//
//   auto e = Error(StoreEvent::SqliteError).reason(text).caused_by(TW_TRC_LOCATION);
#pragma once

#include <string_view>

#include "v1/trc/basic_error.h"
#include "v1/trc/event_type.h"
#include "v1/trc/key.h"
#include "v1/trc/location.h"

namespace v1::trc {

struct Vocabulary {
  using EventType = v1::trc::EventType;
  using Key = v1::trc::Key;
  // A new error reserves no room; each append first makes room for five more.
  static constexpr std::size_t kInitialRoom = 0;
  static constexpr bool kReserveFiveBeforeAppend = true;
  static constexpr Key kKey = Key::Key;
  static constexpr Key kValue = Key::Value;
  static constexpr Key kCausedBy = Key::CausedBy;
  static constexpr Key kReason = Key::Reason;
  static constexpr Key kDetails = Key::Details;
  static constexpr EventType data_corruption() { return StoreEvent::DataCorruption; }
  static std::string_view key_name(Key key) { return v1::trc::key_name(key); }
};

using Error = BasicError<Vocabulary>;
using Event = BasicEvent<Vocabulary>;
using Value = BasicValue<Error>;

extern template class BasicError<Vocabulary>;
extern template struct BasicEvent<Vocabulary>;
extern template class BasicValue<Error>;

}  // namespace v1::trc
