// Alert message texts split into literal text and metric placeholders
// written "%{metric.name}%", over either version's metric type. A
// placeholder that is not closed by "}%" or names no known metric stays
// literal text; consecutive literal text is one part.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace generic::alert {

template <class Metric>
using AlertTemplate = std::vector<std::variant<std::string, Metric>>;

// Never fails; an empty text gives an empty list. `Metric::try_parse` finds
// a metric by its exact name.
template <class Metric>
AlertTemplate<Metric> parse_alert_template(std::string_view text) {
  AlertTemplate<Metric> parts;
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
      if (auto metric = Metric::try_parse(name)) {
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

}  // namespace generic::alert
