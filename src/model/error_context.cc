#include "model/error_context.h"

#include <array>
#include <string>

namespace model {

Error v1_target_open_error(std::string_view cause) {
  return Error(ErrorClass::Fatal, "cannot open the v1 target store: " + std::string(cause));
}

Error v1_target_check_error(std::string_view cause) {
  return Error(ErrorClass::Fatal,
               "cannot check that the v1 target is a new empty store, refusing to open it: " + std::string(cause));
}

Error v016_target_open_error(std::string_view cause) {
  return Error(ErrorClass::Fatal, "cannot open the v0.16 target store: " + std::string(cause));
}

Error share_notification_log_row_error() {
  return Error::account("log collection 9 cannot be written as a change log row");
}

Error vanished_row_shape_error(std::uint64_t row_id, std::uint8_t collection) {
  return Error::account("vanished row " + std::to_string(row_id) + " of collection " + std::to_string(collection) + " has the wrong shape");
}

Error v1_copy_log_row_error(std::uint64_t row_id, std::uint8_t collection, std::uint32_t account_id) {
  return Error::invalid_v1_data(
      "changelog row " + std::to_string(row_id) + " of collection " + std::to_string(collection) + " for account " +
      std::to_string(account_id));
}

Error v1_log_row_error(std::uint64_t row_id, std::uint8_t log_collection, std::uint32_t account_id) {
  return Error::invalid_v1_data("changelog row " + std::to_string(row_id) + " of " +
                                std::string(v1_log_collection_name(log_collection)) + " for account " +
                                std::to_string(account_id));
}

Error v1_no_records_error(Collection collection) {
  return Error::invalid_v1_data("collection " + std::string(collection_name(collection)) + " has no records");
}

Error v016_no_records_error(Collection collection) {
  return Error::invalid_v016_data("collection " + std::string(collection_name(collection)) + " has no records");
}

Error v1_object_json_error(std::string_view kind, std::uint64_t id, std::string_view reader_message) {
  return Error::invalid_v1_data(std::string(kind) + "/" + std::to_string(id) + ": " + std::string(reader_message));
}

std::string_view v1_log_collection_name(std::uint8_t collection) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "Email",    "Thread",          "Calendar",    "AddressBook",               "FileNode",
      "Identity", "EmailSubmission", "SieveScript", "CalendarEventNotification", "ShareNotification"};
  static constexpr std::array<std::string_view, 4> kVanished = {"VanishedEmail", "VanishedCalendar",
                                                                "VanishedAddressBook", "VanishedFileNode"};
  if (collection < kNames.size()) return kNames[collection];
  if (collection >= 251 && collection <= 254) return kVanished[collection - 251];
  // Not a collection of the change log: the number itself, from a table so
  // the text outlives the call.
  static const std::array<std::string, 256> kNumbers = [] {
    std::array<std::string, 256> out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::to_string(i);
    return out;
  }();
  return kNumbers[collection];
}

}  // namespace model
