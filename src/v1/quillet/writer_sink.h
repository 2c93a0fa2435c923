// Where the calendar and card writers put their text: a reference to any
// receiver of text pieces, so that one writer serves a growable text, a
// byte counter or a caller's own stream.
//
// A sink is any object with `bool write_str(std::string_view)`; false means
// it refused the piece, and the writer stops at once.
//
//   std::string text;
//   StringSink sink{text};
//   calendar.write_to(sink);
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>

namespace v1::quillet {

template <class S>
concept TextSinkTarget = requires(S& sink, std::string_view text) {
  { sink.write_str(text) } -> std::convertible_to<bool>;
};

// A non-owning reference to a sink; the sink outlives every use.
class TextSink {
 public:
  template <TextSinkTarget S>
    requires(!std::same_as<std::remove_cvref_t<S>, TextSink>)
  TextSink(S& sink)  // NOLINT: implicit, so any sink can be passed as is
      : object_(&sink), write_(&call<S>) {}

  bool write(std::string_view text) const { return write_(object_, text); }

 private:
  template <class S>
  static bool call(void* object, std::string_view text) {
    return static_cast<S*>(object)->write_str(text);
  }

  void* object_;
  bool (*write_)(void*, std::string_view);
};

// Appends every piece to a text; never refuses.
struct StringSink {
  std::string& out;
  bool write_str(std::string_view text) {
    out.append(text);
    return true;
  }
};

// Why a write stopped: the sink refused a piece, or bytes about to be handed
// over were not valid UTF-8.
struct WriteError {
  enum class Kind : uint8_t { SinkRefused, InvalidUtf8 };
  Kind kind = Kind::SinkRefused;
  friend bool operator==(WriteError, WriteError) = default;
};
using WriteResult = std::expected<void, WriteError>;

}  // namespace v1::quillet
