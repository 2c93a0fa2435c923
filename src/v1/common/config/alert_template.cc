#include "v1/common/config/alert_template.h"

#include <utility>

namespace v1::common::config {

AlertTemplate parse_alert_template(std::string_view text) {
  AlertTemplate parts;
  std::string literal;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '%' || i + 1 >= text.size() || text[i + 1] != '{') {
      literal.push_back(c);
      ++i;
      continue;
    }
    std::size_t close = text.find('}', i + 2);
    if (close == std::string_view::npos) {
      literal.append(text.substr(i));
      break;
    }
    std::string_view name = text.substr(i + 2, close - i - 2);
    if (close + 1 < text.size() && text[close + 1] == '%') {
      if (auto metric = v1::trc::MetricType::try_parse(name)) {
        if (!literal.empty()) parts.emplace_back(std::exchange(literal, {}));
        parts.emplace_back(*metric);
      } else {
        literal.append(text.substr(i, close + 2 - i));
      }
      i = close + 2;
    } else {
      literal.append(text.substr(i, close + 1 - i));
      i = close + 1;
    }
  }
  if (!literal.empty()) parts.emplace_back(std::move(literal));
  return parts;
}

}  // namespace v1::common::config
