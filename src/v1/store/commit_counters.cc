#include "v1/store/commit_counters.h"

#include "v1/store/value_key.h"

namespace v1::store {

void change_id_counter_key(const ChangeIdRequest& request, Bytes& out) {
  ValueKey::serialize(AccountCounter{request.collection}, out, request.account_id, 0, 0, false);
}

void id_request_counter_key(const IdRequest& request, Bytes& out) {
  if (request.kind == 0) {
    ValueKey::serialize(CollectionCounter{}, out, request.account_id, request.collection, 0, false);
  } else {
    ValueKey::serialize(DocumentCounter{}, out, request.account_id, 0, request.document_id, false);
  }
}

Error quota_error(const QuotaUpdate& update, int64_t before) {
  const bool account = update.key.kind == CounterKey::Kind::Account;
  Error e = quota_exceeded(update.amount, update.limit, !account,
                           account && update.key.usage_kind ? *update.key.usage_kind : 65535, update.key.id);
  e.ctx(trc::Key::Used, trc::Value::uint(before < 0 ? 0 : static_cast<uint64_t>(before)));
  return e;
}

}  // namespace v1::store
