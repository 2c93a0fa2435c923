#include "model/collection.h"

#include <array>
#include <string>

#include "model/error.h"

namespace model {
namespace {

constexpr std::array<std::string_view, COLLECTION_COUNT> kCollectionNames = {
    "email",      "mailbox",       "thread",      "identity",    "emailSubmission",
    "sieveScript", "pushSubscription", "principal", "calendar",  "calendarEvent",
    "addressBook", "contactCard",  "fileNode",    "calendarEventNotification",
};

}  // namespace

std::string_view collection_name(Collection c) {
  auto i = static_cast<std::size_t>(c);
  return i < kCollectionNames.size() ? kCollectionNames[i] : std::string_view{};
}

std::optional<Collection> collection_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kCollectionNames.size(); ++i) {
    if (kCollectionNames[i] == name) return static_cast<Collection>(i);
  }
  return std::nullopt;
}

std::optional<Collection> collection_from_number(uint8_t number) {
  if (number >= COLLECTION_COUNT) return std::nullopt;
  return static_cast<Collection>(number);
}

Error wrong_collection_error(Collection returned, Collection requested) {
  std::string text = "source returned ";
  text += collection_name(returned);
  text += " records when ";
  text += collection_name(requested);
  text += " was requested";
  return Error(ErrorClass::Account, std::move(text));
}

}  // namespace model
