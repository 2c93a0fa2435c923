#include "v016/store/lookup.h"

#include "generic/trc/diag.h"

namespace v016::store {

void diag(generic::trc::DiagWriter& w, const LookupValue& value) {
  switch (value.index()) {
    case 0: w.open_tuple("Integer").item().sint(std::get<0>(value)).close(); break;
    case 1: w.open_tuple("Bool").item().boolean(std::get<1>(value)).close(); break;
    case 2: w.open_tuple("Float").item().float64(std::get<2>(value)).close(); break;
    case 3: w.open_tuple("Text").item().text(std::get<3>(value)).close(); break;
    case 4: w.open_tuple("Blob").item().bytes(std::get<4>(value)).close(); break;
    default: w.word("Null"); break;
  }
}

}  // namespace v016::store
