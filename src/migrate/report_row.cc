#include "migrate/report_row.h"

#include <type_traits>

#include "model/blob.h"
#include "model/collection.h"

namespace migrate {

state::ReportRow report_row_from_item(ReportItem item, int64_t run_id, std::optional<uint32_t> account_id) {
  state::ReportRow row;
  row.run_id = run_id;
  row.account_id = account_id;
  row.severity = item.severity;
  row.explains = std::move(item.explanation);
  row.category = std::string(state::stored_name(item.category));
  row.message = std::move(item.message);
  std::visit(
      [&row](auto& object) {
        using T = std::decay_t<decltype(object)>;
        if constexpr (std::is_same_v<T, ReportObject::Document>) {
          row.object = std::string(model::collection_name(object.collection));
          row.object_id = object.id;
        } else if constexpr (std::is_same_v<T, ReportObject::Named>) {
          row.object = std::move(object.name);
          // Settings ids are stored as the same 64 bits, read as signed.
          if (object.id) row.object_id = static_cast<int64_t>(*object.id);
        } else if constexpr (std::is_same_v<T, ReportObject::Blob>) {
          row.object = "blob";
          row.message = model::blob_hash_hex(object.hash) + ": " + row.message;
        }
      },
      item.object.value);
  return row;
}

}  // namespace migrate
