#include "v1/common/storage/metadata/dead_property.h"

#include "platform/codec/leb128.h"
#include "v1/types/metadata/dead_property_read.h"
#include "v1/types/metadata/xml_check.h"

namespace v1::common::storage::metadata {
namespace {

namespace tm = v1::types::metadata;
namespace leb = v1::utils::codec;
using leb::ByteCursor;

bool skip(ByteCursor& c, uint64_t n) {
  if (n > c.size()) return false;
  c = c.subspan(static_cast<std::size_t>(n));
  return true;
}

// Steps over one typed value: a type byte and the payload it announces.
bool skip_typed_value(ByteCursor& c) {
  if (c.empty()) return false;
  const uint8_t t = c[0];
  c = c.subspan(1);
  if (t <= 2 || (t >= 0x40 && t <= 0x7F)) return true;
  if (t == 3 || t == 4) return leb::leb128_read(c).has_value();
  if (t == 5) return skip(c, 8);
  if (t >= 6 && t <= 8) return leb::leb128_read_bytes(c).has_value();
  if (t >= 0x80) return skip(c, t & 0x7F);
  return false;  // 9 to 0x3F
}

}  // namespace

std::expected<std::size_t, XmlError> check_dead_property(MetadataEntries& entries, std::string_view name,
                                                         const std::optional<std::string>& ns,
                                                         const DeadPropertyValue& value) {
  if (!tm::is_ncname(name)) return std::unexpected(XmlError::InvalidName);
  if (ns) {
    if (*ns == tm::kXmlNamespace) return std::unexpected(XmlError::InvalidNamespace);
    if (auto r = tm::check_namespace_uri(*ns); !r) return std::unexpected(r.error());
  }
  if (value.lang && !tm::is_xml_text(*value.lang)) return std::unexpected(XmlError::InvalidCharacter);
  auto attrs = tm::check_attributes(value.attributes, false);
  if (!attrs) return std::unexpected(attrs.error());
  auto children = tm::check_children(value.children, 1);
  if (!children) return std::unexpected(children.error());
  const std::size_t lang = value.lang ? 1 + platform::codec::leb128_size(value.lang->size()) + value.lang->size() : 1;
  const std::size_t body = lang + *attrs + *children;
  std::vector<uint8_t> out;
  out.reserve(platform::codec::leb128_size(body) + body);
  platform::codec::put_leb128(out, body);
  if (value.lang) {
    out.push_back(1);
    platform::codec::put_leb128(out, value.lang->size());
    out.insert(out.end(), value.lang->begin(), value.lang->end());
  } else {
    out.push_back(0);
  }
  tm::write_attributes(out, value.attributes);
  tm::write_children(out, value.children);
  const std::size_t length = out.size();
  entries.insert(tm::MetadataKey::dead_property(std::string(name), ns), std::move(out));
  return length;
}

DeadPropertyReader::DeadPropertyReader(ByteCursor stored) {
  if (stored.size() < 3 || stored[0] != 1 || stored[1] > 7 || (stored[1] & 0x02) == 0) return;
  ByteCursor c = stored.subspan(2);
  auto count = leb::leb128_read(c);
  if (!count || *count > stored.size()) return;
  cursor_ = c;
  left_ = *count;
}

std::optional<DeadPropertyItem> DeadPropertyReader::next() {
  while (left_ > 0) {
    --left_;
    auto fail = [&]() -> std::optional<DeadPropertyItem> {
      left_ = 0;
      return std::nullopt;
    };
    auto header = leb::leb128_read(cursor_);
    if (!header) return fail();
    const uint64_t kind = *header & 7, n = *header >> 3;
    switch (kind) {
      case 0:
        if (!skip(cursor_, n) || !skip_typed_value(cursor_)) return fail();
        continue;
      case 1:
        if (*header > 0x7FFFF || !skip_typed_value(cursor_)) return fail();
        continue;
      case 2: {
        auto ns = tm::read_namespace(cursor_);
        if (!ns || n > cursor_.size()) return fail();
        std::string_view name(reinterpret_cast<const char*>(cursor_.data()), static_cast<std::size_t>(n));
        cursor_ = cursor_.subspan(static_cast<std::size_t>(n));
        ByteCursor value_start = cursor_;
        auto body = leb::leb128_read_bytes(cursor_);
        if (!body) return fail();
        return DeadPropertyItem{name, *ns, value_start.first(value_start.size() - cursor_.size())};
      }
      case 3:
        if (skip(cursor_, n)) leb::leb128_read_bytes(cursor_);
        left_ = 0;  // entries are in key order: no dead property follows
        return std::nullopt;
      default: return fail();
    }
  }
  return std::nullopt;
}

}  // namespace v1::common::storage::metadata
