// Value types the vCard and the iCalendar side share, and the decoders of
// transfer encodings, character sets and "data:" URIs. The partial
// date-time and its readers are shared with the version 0.16 library
// (generic/calendar).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "generic/calendar/byte_cursor.h"
#include "generic/calendar/partial_date_time.h"

namespace v1::quillet {

using generic::calendar::ByteCursor;
using generic::calendar::PartialDateTime;

// A value in an allocation of its own, so that the variants holding it stay
// small; copies are deep and comparison is by value.
template <class T>
class Box {
 public:
  Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Box(const Box& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }
  friend bool operator==(const Box& a, const Box& b) {
    if (!a.ptr_ || !b.ptr_) return a.ptr_ == b.ptr_;
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::unique_ptr<T> ptr_;
};

enum class CalendarScale : uint8_t { Gregorian = 0, Chinese = 1, IslamicCivil = 2, Hebrew = 3, Ethiopic = 4 };
inline constexpr std::string_view kCalendarScaleNames[] = {"GREGORIAN", "CHINESE", "ISLAMIC-CIVIL", "HEBREW",
                                                           "ETHIOPIC"};
// Names of 6 to 13 bytes, ASCII case ignored.
std::optional<CalendarScale> find_calendar_scale(std::string_view text);

// The transfer encoding of a value (vCard ENCODING, iCalendar ENCODING).
enum class VCardEncoding : uint8_t { QuotedPrintable = 0, Base64 = 1 };
// "quoted-printable"/"q" and "base64"/"b", ASCII case ignored.
std::optional<VCardEncoding> find_encoding(std::string_view text);

// Decoded binary content with its media type.
struct Data {
  std::optional<std::string> content_type;
  std::string data;
  friend bool operator==(const Data&, const Data&) = default;

  // A "data:" URI; none for any other text and for data that does not
  // decode.
  static std::optional<Data> from_uri(std::string_view text);
};

// A DATE or DATE-TIME text: the value and whether it is complete (a date,
// and a time as well when `require_time`).
std::pair<PartialDateTime, bool> read_compact_date_time(std::string_view text, bool require_time);

// Base64 (padding optional, "=" skipped anywhere, blanks and line breaks
// skipped; "-", "_" and any other byte fail) or quoted-printable.
std::optional<std::string> decode_bytes(VCardEncoding encoding, std::string_view text);
std::optional<std::string> decode_base64(std::string_view text);
std::optional<std::string> decode_quoted_printable(std::string_view text);

// The text of `bytes` in the character set `label` names (WHATWG labels and
// IANA aliases); none when the set is unknown or the bytes do not convert.
std::optional<std::string> decode_charset(std::string_view label, std::string_view bytes);
// Whether `label` names UTF-8.
bool is_utf8_label(std::string_view label);

// What the value decoder makes of one value.
struct DecodeContext {
  std::optional<std::string> charset;
  VCardEncoding encoding = VCardEncoding::QuotedPrintable;
  // The caller wants bytes whatever they hold.
  bool binary = false;
};
struct Decoded {
  enum class Kind : uint8_t { Binary, Text } kind = Kind::Text;
  std::string value;
};
// `ended_line` is false when the value's token stopped at ";" or ",":
// trailing blanks of a quoted-printable value then stay as written.
// `pre_decoded` holds bytes the base64 value reader decoded already.
std::optional<Decoded> decode_value(const DecodeContext& context, std::string_view text, bool ended_line,
                                    const std::string* pre_decoded = nullptr);

}  // namespace v1::quillet
