#include "mapping/toml_reader.h"

#include <cmath>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "platform/text/quote.h"

namespace mapping {
namespace {

// A float as written in messages: always with a decimal point or exponent.
std::string float_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  std::string s = fmt::format("{}", v);
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

template <class T>
Read<T> read_unsigned(const ::toml::node& value, std::string_view name) {
  const auto* i = value.as_integer();
  if (i == nullptr) return std::unexpected(invalid_type(value, name));
  const int64_t v = i->get();
  if (v < 0 || static_cast<uint64_t>(v) > std::numeric_limits<T>::max()) {
    ReadError e(fmt::format("invalid value: integer `{}`, expected {}", v, name));
    return std::unexpected(std::move(e.at(value)));
  }
  return static_cast<T>(v);
}

}  // namespace

ReadError& ReadError::at(const ::toml::node& value) {
  if (line == 0) {
    line = value.source().begin.line;
    column = value.source().begin.column;
  }
  return *this;
}

ReadError& ReadError::within(std::string_view key, const ::toml::node& value) {
  path.insert(path.begin(), std::string(key));
  return at(value);
}

std::string describe_found(const ::toml::node& value) {
  switch (value.type()) {
    case ::toml::node_type::string: return "string " + platform::text::quoted(value.as_string()->get());
    case ::toml::node_type::integer: return fmt::format("integer `{}`", value.as_integer()->get());
    case ::toml::node_type::floating_point: return fmt::format("floating point `{}`", float_text(value.as_floating_point()->get()));
    case ::toml::node_type::boolean: return fmt::format("boolean `{}`", value.as_boolean()->get());
    case ::toml::node_type::array: return "sequence";
    default: return "map";  // tables and date-times
  }
}

ReadError invalid_type(const ::toml::node& value, std::string_view expected) {
  ReadError e(fmt::format("invalid type: {}, expected {}", describe_found(value), expected));
  e.at(value);
  return e;
}

ReadError untagged_mismatch(const ::toml::node& value, std::string_view record) {
  ReadError e(fmt::format("data did not match any variant of untagged enum {}", record));
  e.at(value);
  return e;
}

ReadError missing_field(const ::toml::node& record, std::string_view field) {
  ReadError e(fmt::format("missing field `{}`", field));
  e.at(record);
  return e;
}

std::string expected_fields(std::initializer_list<std::string_view> fields) {
  std::vector<std::string> quoted_fields;
  for (auto f : fields) quoted_fields.push_back(fmt::format("`{}`", f));
  if (quoted_fields.size() == 1) return quoted_fields[0];
  if (quoted_fields.size() == 2) return quoted_fields[0] + " or " + quoted_fields[1];
  return fmt::format("one of {}", fmt::join(quoted_fields, ", "));
}

Read<std::string> read_string(const ::toml::node& value) {
  if (const auto* s = value.as_string()) return s->get();
  return std::unexpected(invalid_type(value, "a string"));
}

Read<bool> read_bool(const ::toml::node& value) {
  if (const auto* b = value.as_boolean()) return b->get();
  return std::unexpected(invalid_type(value, "a boolean"));
}

Read<uint32_t> read_u32(const ::toml::node& value) { return read_unsigned<uint32_t>(value, "u32"); }
Read<uint8_t> read_u8(const ::toml::node& value) { return read_unsigned<uint8_t>(value, "u8"); }

Read<double> read_f64(const ::toml::node& value) {
  if (const auto* f = value.as_floating_point()) return f->get();
  if (const auto* i = value.as_integer()) return static_cast<double>(i->get());
  return std::unexpected(invalid_type(value, "f64"));
}

Read<std::vector<std::string>> read_strings(const ::toml::node& value) {
  const auto* array = value.as_array();
  if (array == nullptr) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  for (const auto& item : *array) {
    auto s = read_string(item);
    if (!s) return std::unexpected(std::move(s.error()));
    out.push_back(std::move(*s));
  }
  return out;
}

Read<void> read_record(const ::toml::table& table, std::initializer_list<std::string_view> fields,
                       const std::function<Read<void>(std::size_t, const ::toml::node&)>& field) {
  for (const auto& [key, value] : table) {
    std::size_t index = 0;
    for (auto f : fields) {
      if (f == key.str()) break;
      ++index;
    }
    if (index == fields.size()) {
      ReadError e(fmt::format("unknown field `{}`, expected {}", key.str(), expected_fields(fields)));
      e.line = key.source().begin.line;
      e.column = key.source().begin.column;
      return std::unexpected(std::move(e.at(value)));
    }
    auto read = field(index, value);
    if (!read) return std::unexpected(std::move(read.error().within(key.str(), value)));
  }
  return {};
}

const ::toml::node* member(const ::toml::table& table, std::string_view key) { return table.get(key); }

}  // namespace mapping
