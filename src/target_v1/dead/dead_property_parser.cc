#include "target_v1/dead/dead_property_parser.h"

#include <cstdint>
#include <utility>

#include "platform/text/utf8.h"
#include "platform/text/white_space.h"

namespace target_v1::dead {
namespace {

using v1::types::metadata::kXmlNamespace;

std::string_view drop_leading_white_space(std::string_view text) {
  // trim_white_space strips the front first, so its result starts where the
  // leading white space ends.
  const std::string_view trimmed = platform::text::trim_white_space(text);
  return text.substr(static_cast<std::size_t>(trimmed.data() - text.data()));
}

bool ends_name_run(char c) {
  switch (c) {
    case '\t': case '\n': case '\f': case '\r': case ' ': case '"': case '&': case '\'': case '<': case '=':
    case '>':
      return true;
    default:
      return false;
  }
}

// Whether the quotation mark whose following text is `rest` closes a value.
bool closes_value(std::string_view rest) {
  if (rest.empty()) return true;
  if (rest[0] != ' ') return platform::text::trim_white_space(rest).empty();
  std::size_t i = 1;
  while (i < rest.size() && !ends_name_run(rest[i])) ++i;
  return i > 1 && i + 1 < rest.size() && rest[i] == '=' && rest[i + 1] == '"';
}

// The digits of a numeric reference (after "#" or "#x"), with one optional
// leading '+'; none when they are not a number below 2^32.
std::optional<uint32_t> read_reference_number(std::string_view digits, unsigned base) {
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    value = value * base + d;
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// Appends the character `reference` (between '&' and ';') stands for;
// false when it is not a reference this decoder knows.
bool append_reference(std::string& out, std::string_view reference) {
  if (reference.size() >= 2 && reference.size() <= 4) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& [name, c] : kNamed) {
      if (reference == name) {
        out.push_back(c);
        return true;
      }
    }
  }
  if (reference.empty() || reference[0] != '#') return false;
  const bool hex = reference.size() >= 2 && reference[1] == 'x';
  const auto number = read_reference_number(reference.substr(hex ? 2 : 1), hex ? 16 : 10);
  if (!number || *number > 0x10FFFF || (*number >= 0xD800 && *number <= 0xDFFF)) return false;
  platform::text::append_utf8(out, static_cast<char32_t>(*number));
  return true;
}

// One open element of the event walk; the bottom one is the property.
struct OpenElement {
  std::string name;
  std::optional<std::string> ns;
  std::optional<std::string> lang;  // the property only
  std::vector<XmlAttribute> attributes;
  std::vector<XmlNode> children;
};

}  // namespace

XmlAttribute xml_attribute(std::string_view local_name, std::string value) {
  return XmlAttribute{std::string(kXmlNamespace), std::string(local_name), std::move(value)};
}

std::string decode_entities(std::string_view raw) {
  if (raw.find('&') == std::string_view::npos) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  std::size_t pos = 0;
  while (pos < raw.size()) {
    const std::size_t amp = raw.find('&', pos);
    if (amp == std::string_view::npos) break;
    out.append(raw.substr(pos, amp - pos));
    const std::size_t semicolon = raw.find(';', amp + 1);
    if (semicolon != std::string_view::npos && append_reference(out, raw.substr(amp + 1, semicolon - amp - 1))) {
      pos = semicolon + 1;
    } else {
      out.push_back('&');
      pos = amp + 1;
    }
  }
  if (pos < raw.size()) out.append(raw.substr(pos));
  return out;
}

ParsedAttributes parse_attributes(std::string_view text) {
  ParsedAttributes out;
  text = drop_leading_white_space(text);
  while (true) {
    const std::size_t eq = text.find("=\"");
    if (eq == std::string_view::npos) break;
    const std::string_view name = platform::text::trim_white_space(text.substr(0, eq));
    const std::size_t open = eq + 1;
    std::size_t close = text.find('"', open + 1);
    while (close != std::string_view::npos && !closes_value(text.substr(close + 1)))
      close = text.find('"', close + 1);
    if (close == std::string_view::npos) break;
    std::string value = decode_entities(text.substr(open + 1, close - open - 1));
    const std::size_t colon = name.find(':');
    if (name == "xml:lang") {
      out.lang = std::move(value);
    } else if (name == "xmlns") {
      out.ns = value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
    } else if (colon != std::string_view::npos && name.substr(0, colon) == "xml") {
      out.attributes.push_back(xml_attribute(name.substr(colon + 1), std::move(value)));
    } else if (colon != std::string_view::npos) {
      out.dropped.emplace_back(name);
    } else {
      out.attributes.push_back(XmlAttribute{std::nullopt, std::string(name), std::move(value)});
    }
    text = drop_leading_white_space(text.substr(close + 1));
  }
  return out;
}

std::vector<DeadProperty> parse_dead_properties(std::span<const model::DeadPropertyEvent> events) {
  using Kind = model::DeadPropertyEvent::Kind;
  std::vector<DeadProperty> out;
  std::vector<OpenElement> stack;
  std::vector<std::string> dropped;
  for (const model::DeadPropertyEvent& event : events) {
    switch (event.kind) {
      case Kind::Start: {
        ParsedAttributes parsed = parse_attributes(event.attributes ? std::string_view(*event.attributes) : "");
        OpenElement element{event.name, std::move(parsed.ns), std::nullopt, std::move(parsed.attributes), {}};
        if (stack.empty()) {
          element.lang = std::move(parsed.lang);
        } else if (parsed.lang) {
          element.attributes.push_back(xml_attribute("lang", std::move(*parsed.lang)));
        }
        stack.push_back(std::move(element));
        for (std::string& name : parsed.dropped) dropped.push_back(std::move(name));
        break;
      }
      case Kind::End: {
        if (stack.empty()) break;
        OpenElement top = std::move(stack.back());
        stack.pop_back();
        if (stack.empty()) {
          out.push_back(DeadProperty{std::move(top.name), std::move(top.ns), std::move(top.lang),
                                     std::move(top.attributes), std::move(top.children), std::move(dropped)});
          dropped = {};
        } else {
          XmlElement element;
          element.name = std::move(top.name);
          element.ns = std::move(top.ns);
          element.attributes = std::move(top.attributes);
          element.children = std::move(top.children);
          stack.back().children.push_back(XmlNode{std::move(element)});
        }
        break;
      }
      case Kind::Text:
        if (!stack.empty()) stack.back().children.push_back(XmlNode{event.name});
        break;
    }
  }
  return out;
}

}  // namespace target_v1::dead
