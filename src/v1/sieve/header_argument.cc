#include "v1/sieve/compiler_state.h"

namespace v1::sieve {

std::variant<Value, std::uint32_t> CompilerState::to_header_name(Value value) {
  if (auto* text = std::get_if<ConstantText>(&value.v)) {
    if (is_valid_header_field_name(text->text)) return Value{HeaderName::parse(text->text)};
    return intern_string(text->text);
  }
  if (auto* ref = std::get_if<TextRef>(&value.v)) {
    if (ref->index < strings.texts().size() && is_valid_header_field_name(strings.at(ref->index)))
      return Value{HeaderName::parse(strings.at(ref->index))};
    return ref->index;
  }
  if (auto* number = std::get_if<ConstantNumber>(&value.v)) return Value{number->number};
  return value;
}

}  // namespace v1::sieve
