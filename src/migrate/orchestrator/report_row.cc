#include "migrate/orchestrator/report_row.h"

#include <fmt/format.h>

#include <type_traits>

namespace migrate::orchestrator {

state::ReportRow report_row_from_item(model::ReportItem item, int64_t run_id, std::optional<uint32_t> account_id) {
  state::ReportRow row;
  row.run_id = run_id;
  row.account_id = account_id;
  row.severity = item.severity;
  row.explains = std::move(item.explanation);
  row.category = std::string(state::stored_name(item.category));
  std::visit(
      [&](auto& obj) {
        using T = std::decay_t<decltype(obj)>;
        if constexpr (std::is_same_v<T, model::ReportObject::None>) {
          row.message = std::move(item.message);
        } else if constexpr (std::is_same_v<T, model::ReportObject::Document>) {
          row.object = std::string(model::collection_name(obj.collection));
          row.object_id = static_cast<int64_t>(obj.id);
          row.message = std::move(item.message);
        } else if constexpr (std::is_same_v<T, model::ReportObject::Named>) {
          row.object = std::move(obj.name);
          if (obj.id) row.object_id = static_cast<int64_t>(*obj.id);
          row.message = std::move(item.message);
        } else {
          row.object = "blob";
          row.message = fmt::format("{}: {}", model::blob_hash_hex(obj.hash), item.message);
        }
      },
      item.object.value);
  return row;
}

}  // namespace migrate::orchestrator
