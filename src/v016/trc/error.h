// The error value of the version 0.16 server code: Error (an event type and
// an ordered list of context pairs, see generic/trc/basic_error.h, which both
// versions share) and its context Value.
#pragma once

#include <string_view>

#include "generic/trc/basic_error.h"
#include "generic/trc/location.h"
#include "v016/trc/event_type.h"
#include "v016/trc/key.h"

namespace v016::trc {

struct Vocabulary {
  using EventType = v016::trc::EventType;
  using Key = v016::trc::Key;
  // A new error reserves room for five pairs; its builders write at most
  // four, so appends rarely grow the list.
  static constexpr std::size_t kInitialRoom = 5;
  static constexpr bool kReserveFiveBeforeAppend = false;
  static constexpr Key kKey = Key::Key;
  static constexpr Key kValue = Key::Value;
  static constexpr Key kCausedBy = Key::CausedBy;
  static constexpr Key kReason = Key::Reason;
  static constexpr Key kDetails = Key::Details;
  static constexpr EventType data_corruption() { return StoreEvent::DataCorruption; }
  static std::string_view key_name(Key key) { return v016::trc::key_name(key); }
};

using Error = generic::trc::BasicError<Vocabulary>;
using Event = generic::trc::BasicEvent<Vocabulary>;
using Value = generic::trc::BasicValue<Error>;
using generic::trc::DiagLayout;
using generic::trc::DiagWriter;
using generic::trc::FmtResult;
using generic::trc::TextSink;

// An error of a store event raised without context ("store.not-configured").
inline Error into_err(StoreEvent event) { return Error(event); }

}  // namespace v016::trc

namespace generic::trc {
extern template class BasicError<v016::trc::Vocabulary>;
extern template struct BasicEvent<v016::trc::Vocabulary>;
extern template class BasicValue<v016::trc::Error>;
}  // namespace generic::trc
