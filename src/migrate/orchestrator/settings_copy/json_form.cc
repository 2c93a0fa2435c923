#include "migrate/orchestrator/settings_copy/json_form.h"
#include "platform/json/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include <fmt/format.h>

namespace migrate::orchestrator::settings_copy {
namespace {

using platform::json::Json;

void write_string(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

void write_canonical_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest round-trip digits d1.d2...dn and exponent e, from the
  // scientific form "[-]d[.ddd]e[+-]xx".
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
  const std::size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  if (!mantissa.empty() && mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  const int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  // value = digits * 10^k; kk is the position of the decimal point.
  const int length = static_cast<int>(digits.size());
  const int k = exponent - (length - 1);
  const int kk = length + k;
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out += '.';
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits, 1);
    }
    fmt::format_to(std::back_inserter(out), "e{}", kk - 1);
  }
}

void write_canonical_json(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_unsigned:
      fmt::format_to(std::back_inserter(out), "{}", value.get<uint64_t>());
      return;
    case Json::value_t::number_integer:
      fmt::format_to(std::back_inserter(out), "{}", value.get<int64_t>());
      return;
    case Json::value_t::number_float:
      write_canonical_float(out, value.get<double>());
      return;
    case Json::value_t::string:
      write_string(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        write_canonical_json(out, element);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      // The members are kept in a std::map: ascending byte order of the keys.
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        write_string(out, it.key());
        out += ':';
        write_canonical_json(out, it.value());
      }
      out += '}';
      return;
    }
    case Json::value_t::binary: {
      // Never produced by the JSON reader; written as its byte array.
      out += '[';
      bool first = true;
      for (uint8_t byte : value.get_binary()) {
        if (!first) out += ',';
        first = false;
        fmt::format_to(std::back_inserter(out), "{}", byte);
      }
      out += ']';
      return;
    }
  }
}

state::ContentHash json_fingerprint(const Json& value, std::string& buffer) {
  buffer.clear();
  write_canonical_json(buffer, value);
  return state::content_hash(std::string_view(buffer));
}

std::string json_field_differences(const Json& a, const Json& b) {
  if (!a.is_object() || !b.is_object()) return "no field";
  std::string out;
  auto add = [&out](const std::string& name) {
    if (!out.empty()) out += ", ";
    out += name;
  };
  for (auto it = a.begin(); it != a.end(); ++it) {
    const Json* other = platform::json::find(b, it.key());
    if (other == nullptr || !platform::json::strict_equal(it.value(), *other)) add(it.key());
  }
  for (auto it = b.begin(); it != b.end(); ++it) {
    if (platform::json::find(a, it.key()) == nullptr) add(it.key());
  }
  return out.empty() ? "no field" : out;
}

}  // namespace migrate::orchestrator::settings_copy
