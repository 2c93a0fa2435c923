#include "migrate/orchestrator/verify/dead_properties.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/text/utf8.h"
#include "platform/text/white_space.h"

namespace migrate::orchestrator::verify {

namespace {

using Kind = DeadEvent::Kind;

std::optional<char32_t> numeric_reference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  const bool hex = body[1] == 'x';
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    uint32_t d = 0;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + d;
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return static_cast<char32_t>(value);
}

std::optional<char> named_reference(std::string_view body) {
  if (body == "lt") return '<';
  if (body == "gt") return '>';
  if (body == "amp") return '&';
  if (body == "quot") return '"';
  if (body == "apos") return '\'';
  return std::nullopt;
}

// The decoded value of the element's own "xmlns" attribute, if it has one.
std::optional<std::string> own_namespace(const DeadEvent& start) {
  if (!start.attributes) return std::nullopt;
  for (auto& [name, value] : parse_xml_attributes(*start.attributes)) {
    if (name == "xmlns") return decode_xml_entities(value);
  }
  return std::nullopt;
}

// A top-level run: [begin, end) of one list.
struct DeadRun {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::vector<DeadRun> top_level_runs(const std::vector<CanonicalDeadEvent>& events) {
  std::vector<DeadRun> runs;
  std::size_t depth = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (depth == 0) begin = i;
    if (events[i].kind == Kind::Start) {
      ++depth;
    } else if (events[i].kind == Kind::End && depth > 0) {
      --depth;
    }
    if (depth == 0) runs.push_back({begin, i + 1});
  }
  if (depth > 0) runs.push_back({begin, events.size()});
  return runs;
}

bool same_sorted_runs(const std::vector<CanonicalDeadEvent>& a, const std::vector<CanonicalDeadEvent>& b) {
  auto runs_a = top_level_runs(a);
  auto runs_b = top_level_runs(b);
  if (runs_a.size() != runs_b.size()) return false;
  auto sort_runs = [](std::vector<DeadRun>& runs, const std::vector<CanonicalDeadEvent>& events) {
    std::stable_sort(runs.begin(), runs.end(), [&](const DeadRun& x, const DeadRun& y) {
      const auto& ex = events[x.begin];
      const auto& ey = events[y.begin];
      const bool sx = ex.kind == Kind::Start, sy = ey.kind == Kind::Start;
      if (sx != sy) return !sx;
      if (!sx) return false;
      return std::tie(ex.ns, ex.name) < std::tie(ey.ns, ey.name);
    });
  };
  sort_runs(runs_a, a);
  sort_runs(runs_b, b);
  for (std::size_t i = 0; i < runs_a.size(); ++i) {
    if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(runs_a[i].begin),
                    a.begin() + static_cast<std::ptrdiff_t>(runs_a[i].end),
                    b.begin() + static_cast<std::ptrdiff_t>(runs_b[i].begin),
                    b.begin() + static_cast<std::ptrdiff_t>(runs_b[i].end))) {
      return false;
    }
  }
  return true;
}

// The top-level properties of `events` whose element is named `property`
// ("{namespace}name"), as [begin, end) ranges.
std::vector<DeadRun> matching_properties(const std::vector<DeadEvent>& events, const std::string& property) {
  std::vector<DeadRun> out;
  std::size_t depth = 0;
  std::optional<std::size_t> open;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& e = events[i];
    if (e.kind == Kind::Start) {
      if (depth == 0 && "{" + own_namespace(e).value_or("") + "}" + e.name == property) open = i;
      ++depth;
    } else if (e.kind == Kind::End && depth > 0) {
      --depth;
      if (depth == 0 && open) {
        out.push_back({*open, i + 1});
        open.reset();
      }
    }
  }
  if (open) out.push_back({*open, events.size()});
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_xml_attributes(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string_view rest = platform::text::trim_white_space(text);
  while (true) {
    const std::size_t eq = rest.find("=\"");
    if (eq == std::string_view::npos) break;
    const std::string_view name = platform::text::trim_white_space(rest.substr(0, eq));
    const std::size_t close = rest.find('"', eq + 2);
    if (close == std::string_view::npos) break;
    out.emplace_back(std::string(name), std::string(rest.substr(eq + 2, close - eq - 2)));
    rest = rest.substr(close + 1);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string decode_xml_entities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    const std::size_t semi = text.find(';', i + 1);
    if (semi != std::string_view::npos) {
      const std::string_view body = text.substr(i + 1, semi - i - 1);
      if (auto c = named_reference(body)) {
        out += *c;
        i = semi + 1;
        continue;
      }
      if (auto cp = numeric_reference(body)) {
        platform::text::append_utf8(out, *cp);
        i = semi + 1;
        continue;
      }
    }
    out += '&';
    ++i;
  }
  return out;
}

std::vector<CanonicalDeadEvent> canonical_dead_properties(const std::vector<DeadEvent>& events) {
  std::vector<CanonicalDeadEvent> out;
  out.reserve(events.size());
  std::vector<std::string> namespaces;
  for (const auto& e : events) {
    switch (e.kind) {
      case Kind::Start: {
        CanonicalDeadEvent c{Kind::Start, namespaces.empty() ? std::string() : namespaces.back(), e.name, {}};
        if (e.attributes) {
          for (auto& [name, value] : parse_xml_attributes(*e.attributes)) {
            if (name == "xmlns") {
              c.ns = decode_xml_entities(value);
              continue;
            }
            std::string_view bare = name;
            if (bare.starts_with("xml:")) bare.remove_prefix(4);
            c.attributes.emplace_back(std::string(bare), decode_xml_entities(value));
          }
          std::sort(c.attributes.begin(), c.attributes.end());
        }
        namespaces.push_back(c.ns);
        out.push_back(std::move(c));
        break;
      }
      case Kind::End:
        if (!namespaces.empty()) namespaces.pop_back();
        out.push_back(CanonicalDeadEvent{Kind::End, {}, {}, {}});
        break;
      case Kind::Text:
        if (platform::text::trim_white_space(e.name).empty()) break;
        out.push_back(CanonicalDeadEvent{Kind::Text, {}, e.name, {}});
        break;
    }
  }
  return out;
}

bool same_dead_properties(const std::vector<DeadEvent>& a, const std::vector<DeadEvent>& b) {
  if (a == b) return true;
  const auto ca = canonical_dead_properties(a);
  const auto cb = canonical_dead_properties(b);
  if (ca == cb) return true;
  return same_sorted_runs(ca, cb);
}

void explain_dead_properties(std::vector<DeadEvent>& events, const model::Explanation& explanation) {
  using EK = model::Explanation::Kind;
  switch (explanation.kind) {
    case EK::DeadProperties:
      events.clear();
      return;
    case EK::DeadProperty: {
      auto runs = matching_properties(events, explanation.text);
      for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        events.erase(events.begin() + static_cast<std::ptrdiff_t>(it->begin),
                     events.begin() + static_cast<std::ptrdiff_t>(it->end));
      }
      return;
    }
    case EK::DeadAttribute: {
      // text: the attribute name; value: the property name.
      for (const auto& run : matching_properties(events, explanation.value)) {
        for (std::size_t i = run.begin; i < run.end; ++i) {
          auto& e = events[i];
          if (e.kind != Kind::Start || !e.attributes) continue;
          auto pairs = parse_xml_attributes(*e.attributes);
          const auto before = pairs.size();
          std::erase_if(pairs, [&](const auto& p) { return p.first == explanation.text; });
          if (pairs.size() == before) continue;
          if (pairs.empty()) {
            e.attributes.reset();
            continue;
          }
          std::string rebuilt;
          for (const auto& [name, value] : pairs) {
            if (!rebuilt.empty()) rebuilt += ' ';
            rebuilt += name + "=\"" + value + "\"";
          }
          e.attributes = std::move(rebuilt);
        }
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace migrate::orchestrator::verify
