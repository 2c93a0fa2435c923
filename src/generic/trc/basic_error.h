// BasicError<V>: the error value of the carried server code of one version,
// parameterised by that version's vocabulary V (event types, keys). It owns
// one record, BasicEvent: the event type and the ordered list of context
// pairs. Pairs are only ever appended; a key may repeat and a reader takes
// the first. Instances: v1::trc::Error and v016::trc::Error.
//
// V provides: EventType (with name(), description(), diag()), Key, a
// key_name(Key) function, data_corruption(), the keys kKey, kValue,
// kCausedBy, kReason, kInitialRoom (pairs reserved by a new error) and
// kReserveFiveBeforeAppend (the growth rule of appends).
//
// Text form: description " (" dotted-name ")" [": " key " = " value (", " ...)*]
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generic/trc/diag.h"
#include "generic/trc/sink.h"
#include "generic/trc/value.h"

namespace generic::trc {

template <class V>
class BasicError;

template <class V>
struct BasicEvent {
  using EventType = typename V::EventType;
  using Key = typename V::Key;
  using Value = BasicValue<BasicError<V>>;

  EventType inner;
  std::vector<std::pair<Key, Value>> keys;

  // Appends a pair at the end of the context list.
  void push_ctx(Key key, Value value);
  // The value of the first pair with `key`, or null.
  const Value* find(Key key) const;
  Value* find(Key key);
};

template <class V>
class BasicError {
 public:
  using EventType = typename V::EventType;
  using Key = typename V::Key;
  using Value = BasicValue<BasicError>;
  using Event = BasicEvent<V>;

  // A new error of `type` with an empty context list.
  explicit BasicError(EventType type);
  BasicError(BasicError&&) noexcept = default;
  BasicError& operator=(BasicError&&) noexcept = default;
  ~BasicError();

  // "store.data-corruption" with the pairs key = the key bytes, value = the
  // value bytes (only when a value is given, even an empty one) and
  // causedBy = `location`. REQUIRES: `location` is a fixed text.
  static BasicError corrupted_key(std::span<const uint8_t> key, std::optional<std::span<const uint8_t>> value,
                                  std::string_view location);

  EventType event_type() const { return event_->inner; }
  const Event& event() const { return *event_; }
  Event& event() { return *event_; }

  // Appends a pair; the builder forms return the error for chaining.
  BasicError& ctx(Key key, Value value) & {
    event_->push_ctx(key, std::move(value));
    return *this;
  }
  BasicError&& ctx(Key key, Value value) && {
    event_->push_ctx(key, std::move(value));
    return std::move(*this);
  }
  // Appends causedBy = `location`. REQUIRES: `location` is a fixed text.
  BasicError&& caused_by(std::string_view location) && {
    return std::move(*this).ctx(V::kCausedBy, Value::fixed(location));
  }
  // Appends reason = an owned copy of an underlying error's text.
  BasicError&& reason(std::string text) && { return std::move(*this).ctx(V::kReason, Value::string(std::move(text))); }
  // Appends details = an owned copy of an explanatory text. Copied because
  // callers pass run-time texts as often as literals, and an error value
  // routinely outlives the caller's buffer.
  BasicError&& details(std::string_view text) && {
    return std::move(*this).ctx(V::kDetails, Value::string(std::string(text)));
  }

  FmtResult fmt(TextSink& sink) const;
  std::string to_string() const;
  // Error(Event { inner: <event type>, keys: [(<key>, <value>), ...] })
  void diag(DiagWriter& w) const;

 private:
  std::unique_ptr<Event> event_;
};

}  // namespace generic::trc
