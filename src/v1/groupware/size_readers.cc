#include "v1/groupware/size_readers.h"

#include "v1/groupware/stored_objects.h"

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

}  // namespace

void add_groupware_size_readers(store::ArchivedSizeReaders& readers) {
  readers.calendar = [](const store::Archive& a) { return tally_size_of<ArchivedCalendar>(a, TW_TRC_LOCATION); };
  readers.address_book = [](const store::Archive& a) {
    return tally_size_of<ArchivedAddressBook>(a, TW_TRC_LOCATION);
  };
  readers.file_node = [](const store::Archive& a) { return tally_size_of<ArchivedFileNode>(a, TW_TRC_LOCATION); };
}

}  // namespace v1::groupware
