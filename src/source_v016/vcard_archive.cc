// Archived contact card entries (layout in vcard_archive.h).
#include "source_v016/vcard_archive.h"

#include <cstring>

#include "platform/codec/fixed.h"
#include "source_v016/calendar_archive.h"
#include "source_v016/records.h"
#include "v016/store/archive_access.h"

namespace source_v016 {
namespace {

namespace q = v016::quillet;
using generic::store::ArchiveValidator;
using platform::codec::decode_fixed_le;
using v016::store::ByteView;

// The largest enumerated octet of parameter kinds 3 to 8. The enumerations
// are checked although their values need no further data: a value out of
// range could not be written back as text.
constexpr uint8_t kParamEnumMax[11] = {0, 0, 0, 1, 14, 31, 4, 5, 3, 0, 0};
constexpr uint8_t kValueEnumMax[10] = {0, 0, 0, 1, 0, 0, 4, 5, 5, 0};

void check_parameter_vcard_archive(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 27);
  if (v.ok() && v.u8(at) == 0) v.string(at + 4);
  v.tag(at + 16, 10);
  if (!v.ok()) return;
  const uint8_t kind = v.u8(at + 16);
  if (kind >= 3 && kind <= 8) v.tag(at + 17, kParamEnumMax[kind]);
  if (kind == 0) v.string(at + 20);
  if (kind == 9) {
    v.list(at + 20, 12, 4, [&](std::size_t c) {
      v.tag(c, 1);
      if (v.ok() && v.u8(c) == 1) v.string(c + 4);
    });
  }
}

void check_value_vcard_archive(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 9);
  if (!v.ok()) return;
  const uint8_t kind = v.u8(at);
  if (kValueEnumMax[kind] != 0) v.tag(at + 1, kValueEnumMax[kind]);
  switch (kind) {
    case 0: v.string(at + 4); break;
    case 4:
      for (std::size_t flag : {2, 6, 8, 10, 12, 14, 16, 18, 20}) v.boolean(at + flag);
      break;
    case 5:
      if (v.optional(at + 4)) v.string(at + 8);
      v.byte_list(at + 16);
      break;
    case 9: v.list(at + 4, 8, 4, [&](std::size_t t) { v.string(t); }); break;
    default: break;
  }
}

template <class T>
T rd_vcard_archive(ByteView p, std::size_t pos) {
  return decode_fixed_le<T>(p.data() + pos);
}

std::optional<std::size_t> items_start(ByteView p, std::size_t pos, std::size_t size) {
  const auto bytes = v016::store::archived_list(p, pos, size);
  if (!bytes) return std::nullopt;
  return static_cast<std::size_t>(bytes->data() - p.data());
}

std::optional<q::VCardParameter> decode_parameter_vcard_archive(ByteView p, std::size_t at) {
  q::VCardParameter param;
  const uint8_t kind = p[at + 16];
  // A trusted value is not checked: names and enumerations out of range
  // stop here.
  if (p[at] > 27 || kind > 10 || (kind >= 3 && kind <= 8 && p[at + 17] > kParamEnumMax[kind])) return std::nullopt;
  if (p[at] == 0) {
    auto name = records::archived_text(p, at + 4);
    if (!name) return std::nullopt;
    param.name = q::VCardParameterName::free_form(std::move(*name));
  } else {
    param.name = q::VCardParameterName::fixed(p[at]);
  }
  const uint8_t e = p[at + 17];
  switch (p[at + 16]) {
    case 0: {
      auto t = records::archived_text(p, at + 20);
      if (!t) return std::nullopt;
      param.value = std::move(*t);
      break;
    }
    case 1: param.value = q::VCardParameterValue(std::in_place_index<1>, rd_vcard_archive<uint32_t>(p, at + 20)); break;
    case 2: param.value = q::VCardTimestamp{rd_vcard_archive<int64_t>(p, at + 24)}; break;
    case 3: param.value = q::VCardParameterValue(std::in_place_index<3>, e == 1); break;
    case 4: param.value = static_cast<q::VCardValueType>(e); break;
    case 5: param.value = static_cast<q::VCardType>(e); break;
    case 6: param.value = static_cast<q::CalendarScale>(e); break;
    case 7: param.value = static_cast<q::VCardLevel>(e); break;
    case 8: param.value = static_cast<q::VCardPhonetic>(e); break;
    case 9: {
      const auto start = items_start(p, at + 20, 12);
      if (!start) return std::nullopt;
      const uint32_t count = rd_vcard_archive<uint32_t>(p, at + 24);
      std::vector<q::VCardJsComp> comps;
      comps.reserve(count);
      for (uint32_t i = 0; i < count; ++i) {
        const std::size_t c = *start + i * 12;
        if (p[c] == 1) {
          auto t = records::archived_text(p, c + 4);
          if (!t) return std::nullopt;
          comps.emplace_back(std::move(*t));
        } else {
          comps.emplace_back(q::VCardJsPosition{rd_vcard_archive<uint32_t>(p, c + 4), rd_vcard_archive<uint32_t>(p, c + 8)});
        }
      }
      param.value = std::move(comps);
      break;
    }
    default: param.value = q::VCardParamNull{}; break;
  }
  return param;
}

std::optional<q::VCardValue> decode_value_vcard_archive(ByteView p, std::size_t at) {
  if (p[at] > 9 || (kValueEnumMax[p[at]] != 0 && p[at + 1] > kValueEnumMax[p[at]])) return std::nullopt;
  switch (p[at]) {
    case 0: {
      auto t = records::archived_text(p, at + 4);
      if (!t) return std::nullopt;
      return q::VCardValue(q::VCardText{std::move(*t)});
    }
    case 1: return q::VCardValue(std::in_place_index<1>, rd_vcard_archive<int64_t>(p, at + 8));
    case 2: {
      const uint64_t bits = rd_vcard_archive<uint64_t>(p, at + 8);
      double f;
      std::memcpy(&f, &bits, sizeof f);
      return q::VCardValue(std::in_place_index<2>, f);
    }
    case 3: return q::VCardValue(std::in_place_index<3>, p[at + 1] == 1);
    case 4: {
      auto t = decode_date_time(p, at + 2);
      if (!t) return std::nullopt;
      return q::VCardValue(*t);
    }
    case 5: {
      q::Data data;
      if (p[at + 4] == 1) {
        data.content_type = records::archived_text(p, at + 8);
        if (!data.content_type) return std::nullopt;
      }
      const auto bytes = v016::store::archived_bytes(p, at + 16);
      if (!bytes) return std::nullopt;
      data.data.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      return q::VCardValue(std::move(data));
    }
    case 6: return q::VCardValue(static_cast<q::VCardSex>(p[at + 1]));
    case 7: return q::VCardValue(static_cast<q::VCardGramGender>(p[at + 1]));
    case 8: return q::VCardValue(static_cast<q::VCardKind>(p[at + 1]));
    case 9: {
      const auto start = items_start(p, at + 4, 8);
      if (!start) return std::nullopt;
      const uint32_t count = rd_vcard_archive<uint32_t>(p, at + 8);
      q::VCardComponent c;
      c.texts.reserve(count);
      for (uint32_t i = 0; i < count; ++i) {
        auto t = records::archived_text(p, *start + i * 8);
        if (!t) return std::nullopt;
        c.texts.push_back(std::move(*t));
      }
      return q::VCardValue(std::move(c));
    }
    default: return std::nullopt;
  }
}

}  // namespace

void check_vcard_entries(ArchiveValidator& v, std::size_t pos) {
  v.list(pos, 40, 4, [&](std::size_t e) {
    if (v.optional(e)) v.string(e + 4);
    v.tag(e + 12, 52);
    if (v.ok() && v.u8(e + 12) == 0) v.string(e + 16);
    v.list(e + 24, 32, 8, [&](std::size_t param) { check_parameter_vcard_archive(v, param); });
    v.list(e + 32, 24, 8, [&](std::size_t value) { check_value_vcard_archive(v, value); });
  });
}

std::optional<std::vector<q::VCardEntry>> decode_vcard_entries(ByteView p, std::size_t pos) {
  const auto start = items_start(p, pos, 40);
  if (!start) return std::nullopt;
  const uint32_t count = rd_vcard_archive<uint32_t>(p, pos + 4);
  std::vector<q::VCardEntry> out;
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::size_t e = *start + i * 40;
    q::VCardEntry entry;
    if (p[e] == 1) {
      entry.group = records::archived_text(p, e + 4);
      if (!entry.group) return std::nullopt;
    }
    if (p[e + 12] > 52) return std::nullopt;
    if (p[e + 12] == 0) {
      auto name = records::archived_text(p, e + 16);
      if (!name) return std::nullopt;
      entry.name = q::VCardProperty::free_form(std::move(*name));
    } else {
      entry.name = q::VCardProperty::fixed(p[e + 12]);
    }
    const auto params = items_start(p, e + 24, 32);
    const auto values = items_start(p, e + 32, 24);
    if (!params || !values) return std::nullopt;
    const uint32_t np = rd_vcard_archive<uint32_t>(p, e + 28);
    const uint32_t nv = rd_vcard_archive<uint32_t>(p, e + 36);
    entry.params.reserve(np);
    for (uint32_t k = 0; k < np; ++k) {
      auto param = decode_parameter_vcard_archive(p, *params + k * 32);
      if (!param) return std::nullopt;
      entry.params.push_back(std::move(*param));
    }
    entry.values.reserve(nv);
    for (uint32_t k = 0; k < nv; ++k) {
      auto value = decode_value_vcard_archive(p, *values + k * 24);
      if (!value) return std::nullopt;
      entry.values.push_back(std::move(*value));
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace source_v016
