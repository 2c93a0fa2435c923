// The error value of the version 1 server code: Error (an event type and an
// ordered list of context pairs, see basic_error.h) and its context Value.
//
//   auto e = Error(StoreEvent::SqliteError).reason(text).caused_by(TW_TRC_LOCATION);
#pragma once

#include <string_view>

#include "generic/trc/basic_error.h"
#include "generic/trc/location.h"
#include "v1/trc/event_type.h"
#include "v1/trc/key.h"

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

using Error = generic::trc::BasicError<Vocabulary>;
using Event = generic::trc::BasicEvent<Vocabulary>;
using Value = generic::trc::BasicValue<Error>;
using generic::trc::DiagLayout;
using generic::trc::DiagWriter;
using generic::trc::FmtResult;
using generic::trc::TextSink;

}  // namespace v1::trc

namespace generic::trc {
extern template class BasicError<v1::trc::Vocabulary>;
extern template struct BasicEvent<v1::trc::Vocabulary>;
extern template class BasicValue<v1::trc::Error>;
}  // namespace generic::trc
