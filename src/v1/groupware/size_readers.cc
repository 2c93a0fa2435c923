#include "v1/groupware/size_readers.h"

#include "v1/groupware/stored_objects.h"
#include "v1/groupware/stored_records.h"

namespace v1::groupware {
namespace {

// A stored object that does not validate is data corruption to the tally.
template <class View>
store::Result<uint64_t> tally_size_of(const store::Archive& archive, std::string_view location) {
  auto view = View::view(archive.payload);
  if (!view) {
    return std::unexpected(std::move(store::with_value(store::Error(trc::StoreEvent::DataCorruption), archive.payload))
                               .details("Archive access failed")
                               .caused_by(location));
  }
  return view->counted_size();
}

// The size field of a stored event, card or notification record.
store::Result<uint64_t> tally_record_size(std::expected<uint32_t, std::string> size, const store::Archive& archive,
                                          std::string_view location) {
  if (!size) {
    return std::unexpected(std::move(store::with_value(store::Error(trc::StoreEvent::DataCorruption), archive.payload))
                               .details("Archive access failed")
                               .caused_by(location)
                               .reason(std::move(size.error())));
  }
  return *size;
}

}  // namespace

void add_groupware_size_readers(store::ArchivedSizeReaders& readers) {
  readers.calendar = [](const store::Archive& a) { return tally_size_of<ArchivedCalendar>(a, TW_TRC_LOCATION); };
  readers.address_book = [](const store::Archive& a) {
    return tally_size_of<ArchivedAddressBook>(a, TW_TRC_LOCATION);
  };
  readers.file_node = [](const store::Archive& a) { return tally_size_of<ArchivedFileNode>(a, TW_TRC_LOCATION); };
  readers.calendar_event = [](const store::Archive& a) {
    return tally_record_size(stored_event_record_size(a.payload), a, TW_TRC_LOCATION);
  };
  readers.contact_card = [](const store::Archive& a) {
    return tally_record_size(stored_card_record_size(a.payload), a, TW_TRC_LOCATION);
  };
  readers.notification = [](const store::Archive& a) {
    return tally_record_size(stored_notification_record_size(a.payload), a, TW_TRC_LOCATION);
  };
}

}  // namespace v1::groupware
