#include "model/target_types.h"

#include <fmt/format.h>

namespace model {

std::string_view TargetState::name() const {
  switch (kind) {
    case Kind::Empty:
      return "Empty";
    case Kind::Initialized:
      return "Initialized";
    case Kind::Foreign:
      return "Foreign";
  }
  return "Foreign";
}

std::string_view SharedDeletion::kind_name(Kind k) {
  return k == Kind::SearchIndex ? "search index" : "blob store";
}

std::string SharedDeletion::display() const {
  return fmt::format("{} of account {}: {}", kind_name(kind), account_id, text);
}

}  // namespace model
