#include "v016/store/committed_ids.h"

#include "generic/trc/location.h"

namespace v016::store {

Result<uint64_t> CommittedIds::change_id(uint32_t account) const {
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    if (const auto* c = std::get_if<ChangeId>(&*it); c && c->account == account) return c->id;
  }
  return std::unexpected(Error(v016::trc::StoreEvent::UnexpectedError)
                             .caused_by(TW_TRC_LOCATION)
                             .ctx(v016::trc::Key::Reason, v016::trc::Value::fixed("No change ids were created")));
}

std::vector<int64_t> CommittedIds::counter_values() const {
  std::vector<int64_t> out;
  for (const Entry& e : ids) {
    if (const auto* c = std::get_if<CounterValue>(&e)) out.push_back(c->value);
  }
  return out;
}

}  // namespace v016::store
