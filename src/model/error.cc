#include "model/error.h"

namespace model {

std::string_view error_class_text(ErrorClass cls) {
  switch (cls) {
    case ErrorClass::Transient:
      return "transient error";
    case ErrorClass::BatchTooLarge:
      return "batch too large";
    case ErrorClass::Account:
      return "account error";
    case ErrorClass::Fatal:
      return "fatal error";
  }
  return "fatal error";
}

Error Error::fatal(std::string_view message) {
  std::string owned(message);
  owned.shrink_to_fit();
  return Error(ErrorClass::Fatal, std::move(owned));
}

Error Error::not_yet_available(std::string_view operation, std::string_view holder) {
  std::string text(operation);
  text += " is not yet available for this ";
  text += holder;
  return Error(ErrorClass::Fatal, std::move(text));
}

Error Error::account(std::string_view message) { return Error(ErrorClass::Account, std::string(message)); }

Error Error::invalid_v1_data(std::string_view message) {
  return Error(ErrorClass::Account, "invalid v1 data: " + std::string(message));
}

Error Error::invalid_v016_data(std::string_view message) {
  return Error(ErrorClass::Account, "invalid v0.16 data: " + std::string(message));
}

std::string Error::to_string() const {
  std::string out(error_class_text(class_));
  out += ": ";
  out += message_;
  return out;
}

}  // namespace model
