#include "v1/groupware/card_archive.h"

#include <bit>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codec/fixed.h"
#include "v1/groupware/checked_archive_reader.h"
#include "v1/types/archived_string.h"

namespace v1::groupware {
namespace {

using platform::codec::put_fixed_le;
using v1::store::Bytes;
namespace q = v1::quillet;

using Laid = std::expected<void, std::string>;

struct ListPlace {
  std::size_t first = 0;
  std::size_t count = 0;
};

class CardImage {
 public:
  explicit CardImage(Bytes& out) : out_(out) {}

  // The text's bytes when they do not fit the field; gives their place.
  std::expected<std::size_t, std::string> lay_text(std::string_view text) {
    return v1::types::lay_archived_string(out_, text);
  }
  Laid put_text(std::string_view text, std::size_t at) {
    return v1::types::put_archived_string(out_, text, out_.size(), at);
  }
  Laid put_list(ListPlace place) {
    if (place.count == 0) {
      out_.insert(out_.end(), 8, 0);
      return {};
    }
    const int64_t rel = static_cast<int64_t>(place.first) - static_cast<int64_t>(out_.size());
    if (rel < std::numeric_limits<int32_t>::min() || rel > std::numeric_limits<int32_t>::max() ||
        place.count > std::numeric_limits<uint32_t>::max()) {
      return std::unexpected(std::string("archive offset out of range"));
    }
    put_fixed_le(out_, static_cast<int32_t>(rel));
    put_fixed_le(out_, static_cast<uint32_t>(place.count));
    return {};
  }
  void pad_to(std::size_t start, std::size_t width) { out_.resize(start + width, 0); }
  Bytes& out() { return out_; }

 private:
  Bytes& out_;
};

void put_card_date_time(Bytes& out, const q::PartialDateTime& t) {
  out.push_back(t.year ? 1 : 0);
  put_fixed_le(out, t.year.value_or(0));
  for (const auto& part : {t.month, t.day, t.hour, t.minute, t.second, t.tz_hour, t.tz_minute}) {
    out.push_back(part ? 1 : 0);
    out.push_back(part.value_or(0));
  }
  out.push_back(t.tz_minus ? 1 : 0);
}

// The out-of-line data of one parameter value and where it went.
struct ParamData {
  std::size_t name_at = 0;
  std::size_t text_at = 0;
  ListPlace comps;
};

std::expected<ParamData, std::string> lay_param(CardImage& image, const q::VCardParameter& param) {
  ParamData d;
  if (param.name.id == q::VCardParameterName::kOther) {
    auto at = image.lay_text(param.name.other);
    if (!at) return std::unexpected(at.error());
    d.name_at = *at;
  }
  if (const auto* text = std::get_if<std::string>(&param.value)) {
    auto at = image.lay_text(*text);
    if (!at) return std::unexpected(at.error());
    d.text_at = *at;
  } else if (const auto* comps = std::get_if<std::vector<q::VCardJsComp>>(&param.value)) {
    std::vector<std::size_t> texts;
    for (const auto& c : *comps) {
      const auto* sep = std::get_if<q::VCardJsSeparator>(&c);
      auto at = image.lay_text(sep ? std::string_view(sep->text) : std::string_view());
      if (!at) return std::unexpected(at.error());
      texts.push_back(*at);
    }
    d.comps = {image.out().size(), comps->size()};
    for (std::size_t i = 0; i < comps->size(); ++i) {
      if (const auto* sep = std::get_if<q::VCardJsSeparator>(&(*comps)[i])) {
        image.out().push_back(1);
        if (auto put = image.put_text(sep->text, texts[i]); !put) return std::unexpected(put.error());
      } else {
        const auto& pos = std::get<q::VCardJsPosition>((*comps)[i]);
        image.out().push_back(0);
        put_fixed_le(image.out(), pos.first);
        put_fixed_le(image.out(), pos.second);
      }
    }
  }
  return d;
}

Laid put_param(CardImage& image, const q::VCardParameter& param, const ParamData& d) {
  Bytes& out = image.out();
  const std::size_t start = out.size();
  if (param.name.id == q::VCardParameterName::kOther) {
    out.push_back(0);
    if (auto put = image.put_text(param.name.other, d.name_at); !put) return put;
  } else {
    out.push_back(static_cast<uint8_t>(param.name.id + 1));
    out.insert(out.end(), 8, 0);
  }
  out.push_back(static_cast<uint8_t>(param.value.index()));
  Laid put = std::visit(
      [&](const auto& v) -> Laid {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return image.put_text(v, d.text_at);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
          put_fixed_le(out, v);
        } else if constexpr (std::is_same_v<T, q::VCardTimestamp>) {
          put_fixed_le(out, v.seconds);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.push_back(v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, std::vector<q::VCardJsComp>>) {
          return image.put_list(d.comps);
        } else if constexpr (std::is_same_v<T, q::VCardNull>) {
        } else {
          out.push_back(static_cast<uint8_t>(v));
        }
        return {};
      },
      param.value);
  if (!put) return put;
  image.pad_to(start, 18);
  return {};
}

struct ValueData {
  std::size_t text_at = 0;
  ListPlace bytes;
  ListPlace parts;
};

std::expected<ValueData, std::string> lay_value(CardImage& image, const q::VCardValue& value) {
  ValueData d;
  if (const auto* text = std::get_if<q::VCardText>(&value.value)) {
    auto at = image.lay_text(text->text);
    if (!at) return std::unexpected(at.error());
    d.text_at = *at;
  } else if (const auto* data = std::get_if<q::Box<q::Data>>(&value.value)) {
    const q::Data& bin = **data;
    auto at = image.lay_text(bin.content_type.value_or(""));
    if (!at) return std::unexpected(at.error());
    d.text_at = *at;
    d.bytes = {image.out().size(), bin.data.size()};
    image.out().insert(image.out().end(), bin.data.begin(), bin.data.end());
  } else if (const auto* component = std::get_if<q::VCardComponent>(&value.value)) {
    std::vector<std::size_t> texts;
    for (const std::string& t : component->texts) {
      auto at = image.lay_text(t);
      if (!at) return std::unexpected(at.error());
      texts.push_back(*at);
    }
    d.parts = {image.out().size(), component->texts.size()};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (auto put = image.put_text(component->texts[i], texts[i]); !put) return std::unexpected(put.error());
    }
  }
  return d;
}

Laid put_value(CardImage& image, const q::VCardValue& value, const ValueData& d) {
  Bytes& out = image.out();
  const std::size_t start = out.size();
  out.push_back(static_cast<uint8_t>(value.value.index()));
  Laid put = std::visit(
      [&](const auto& v) -> Laid {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, q::VCardText>) {
          return image.put_text(v.text, d.text_at);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          put_fixed_le(out, v);
        } else if constexpr (std::is_same_v<T, double>) {
          put_fixed_le(out, std::bit_cast<uint64_t>(v));
        } else if constexpr (std::is_same_v<T, bool>) {
          out.push_back(v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, q::PartialDateTime>) {
          put_card_date_time(out, v);
        } else if constexpr (std::is_same_v<T, q::Box<q::Data>>) {
          out.push_back(v->content_type ? 1 : 0);
          if (v->content_type) {
            if (auto t = image.put_text(*v->content_type, d.text_at); !t) return t;
          } else {
            out.insert(out.end(), 8, 0);
          }
          return image.put_list(d.bytes);
        } else if constexpr (std::is_same_v<T, q::VCardComponent>) {
          return image.put_list(d.parts);
        } else {
          out.push_back(static_cast<uint8_t>(v));
        }
        return {};
      },
      value.value);
  if (!put) return put;
  image.pad_to(start, 19);
  return {};
}

struct EntryData {
  std::size_t group_at = 0;
  std::size_t name_at = 0;
  ListPlace params;
  ListPlace values;
};

std::expected<EntryData, std::string> lay_entry(CardImage& image, const q::VCardEntry& entry) {
  EntryData d;
  if (entry.group) {
    auto at = image.lay_text(*entry.group);
    if (!at) return std::unexpected(at.error());
    d.group_at = *at;
  }
  if (entry.name.id == q::VCardProperty::kOther) {
    auto at = image.lay_text(entry.name.other);
    if (!at) return std::unexpected(at.error());
    d.name_at = *at;
  }
  std::vector<ParamData> params;
  for (const auto& p : entry.params) {
    auto laid = lay_param(image, p);
    if (!laid) return std::unexpected(laid.error());
    params.push_back(*laid);
  }
  d.params = {image.out().size(), entry.params.size()};
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (auto put = put_param(image, entry.params[i], params[i]); !put) return std::unexpected(put.error());
  }
  std::vector<ValueData> values;
  for (const auto& v : entry.values) {
    auto laid = lay_value(image, v);
    if (!laid) return std::unexpected(laid.error());
    values.push_back(*laid);
  }
  d.values = {image.out().size(), entry.values.size()};
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (auto put = put_value(image, entry.values[i], values[i]); !put) return std::unexpected(put.error());
  }
  return d;
}

Laid put_entry(CardImage& image, const q::VCardEntry& entry, const EntryData& d) {
  Bytes& out = image.out();
  const std::size_t start = out.size();
  if (entry.group) {
    out.push_back(1);
    if (auto put = image.put_text(*entry.group, d.group_at); !put) return put;
  } else {
    out.insert(out.end(), 9, 0);
  }
  if (entry.name.id == q::VCardProperty::kOther) {
    out.push_back(0);
    if (auto put = image.put_text(entry.name.other, d.name_at); !put) return put;
  } else {
    out.push_back(static_cast<uint8_t>(entry.name.id + 1));
    out.insert(out.end(), 8, 0);
  }
  if (auto put = image.put_list(d.params); !put) return put;
  if (auto put = image.put_list(d.values); !put) return put;
  image.pad_to(start, 34);
  return {};
}


// Reads a stored card back; the first failure sticks and names its place.
class CardArchiveReader {
 public:
  explicit CardArchiveReader(store::ByteView payload) : view_(payload), r_(payload) {}

  std::expected<q::VCard, std::string> card(std::size_t root) {
    q::VCard card;
    auto entries = r_.list(root, 34);
    if (!entries) return std::unexpected(std::string("card entry list out of bounds"));
    for (std::size_t i = 0; i < entries->second && error_.empty(); ++i) {
      card.entries.push_back(entry(entries->first + i * 34));
    }
    if (!error_.empty()) return std::unexpected(error_);
    return card;
  }

 private:
  void fail(std::string_view what) {
    if (error_.empty()) error_ = std::string(what);
  }
  std::string text(std::size_t at, std::string_view what) {
    auto t = r_.text(at);
    if (!t) {
      fail(what);
      return {};
    }
    return std::string(*t);
  }
  uint8_t byte(std::size_t at) {
    if (!r_.has(at, 1)) {
      fail("card field out of bounds");
      return 0;
    }
    return r_.u8(at);
  }
  uint8_t member(std::size_t at, uint8_t count, std::string_view what) {
    const uint8_t m = byte(at);
    if (m >= count) fail(what);
    return m;
  }
  template <class T>
  T fixed(std::size_t at) {
    if (!r_.has(at, sizeof(T))) {
      fail("card field out of bounds");
      return T{};
    }
    return platform::codec::decode_fixed_le<T>(payload_at(at));
  }
  const uint8_t* payload_at(std::size_t at) const { return view_.data() + at; }
  std::optional<std::pair<std::size_t, std::size_t>> list(std::size_t at, std::size_t width, std::string_view what) {
    auto l = r_.list(at, width);
    if (!l) fail(what);
    return l;
  }

  std::optional<uint8_t> optional_byte(std::size_t at) {
    if (byte(at) == 0) return std::nullopt;
    return byte(at + 1);
  }

  q::PartialDateTime date_time(std::size_t at) {
    q::PartialDateTime t;
    if (byte(at) != 0) t.year = fixed<uint16_t>(at + 1);
    std::optional<uint8_t>* parts[] = {&t.month, &t.day, &t.hour, &t.minute, &t.second, &t.tz_hour, &t.tz_minute};
    for (std::size_t i = 0; i < std::size(parts); ++i) *parts[i] = optional_byte(at + 3 + 2 * i);
    t.tz_minus = byte(at + 17) != 0;
    return t;
  }

  std::vector<q::VCardJsComp> js_comps(std::size_t at) {
    std::vector<q::VCardJsComp> out;
    auto items = list(at, 9, "parameter list out of bounds");
    for (std::size_t i = 0; items && i < items->second; ++i) {
      const std::size_t c = items->first + i * 9;
      if (byte(c) == 1) {
        out.emplace_back(q::VCardJsSeparator{text(c + 1, "invalid parameter text")});
      } else if (byte(c) == 0) {
        out.emplace_back(q::VCardJsPosition{fixed<uint32_t>(c + 1), fixed<uint32_t>(c + 5)});
      } else {
        fail("invalid parameter value");
      }
    }
    return out;
  }

  q::VCardParameter param(std::size_t p) {
    q::VCardParameter out;
    const uint8_t kind = byte(p);
    if (kind == 0) {
      out.name = q::VCardParameterName::named(text(p + 1, "invalid parameter name"));
    } else if (kind <= q::VCardParameterName::kCount) {
      out.name = q::VCardParameterName::known(static_cast<uint8_t>(kind - 1));
    } else {
      fail("invalid parameter name");
    }
    const std::size_t v = p + 10;
    switch (byte(p + 9)) {
      case 0: out.value = text(v, "invalid parameter text"); break;
      case 1: out.value = fixed<uint32_t>(v); break;
      case 2: out.value = q::VCardTimestamp{fixed<int64_t>(v)}; break;
      case 3: out.value = member(v, 2, "invalid parameter value") != 0; break;
      case 4: out.value = static_cast<q::VCardValueType>(member(v, 15, "invalid parameter value")); break;
      case 5: out.value = static_cast<q::VCardType>(member(v, 32, "invalid parameter value")); break;
      case 6:
        out.value = static_cast<q::CalendarScale>(member(v, std::size(q::kCalendarScaleNames), "invalid parameter value"));
        break;
      case 7: out.value = static_cast<q::VCardLevel>(member(v, 6, "invalid parameter value")); break;
      case 8: out.value = static_cast<q::VCardPhonetic>(member(v, 4, "invalid parameter value")); break;
      case 9: out.value = js_comps(v); break;
      case 10: out.value = q::VCardNull{}; break;
      default: fail("invalid parameter value");
    }
    return out;
  }

  q::VCardValue value(std::size_t v) {
    q::VCardValue out;
    const std::size_t at = v + 1;
    switch (byte(v)) {
      case 0: out.value = q::VCardText{text(at, "invalid value")}; break;
      case 1: out.value = fixed<int64_t>(at); break;
      case 2: out.value = std::bit_cast<double>(fixed<uint64_t>(at)); break;
      case 3: out.value = member(at, 2, "invalid value") != 0; break;
      case 4: out.value = date_time(at); break;
      case 5: {
        q::Data data;
        const uint8_t tag = member(at, 2, "invalid value");
        if (tag == 1) data.content_type = text(at + 1, "invalid value");
        auto bytes = list(at + 9, 1, "value list out of bounds");
        if (bytes) data.data.assign(reinterpret_cast<const char*>(payload_at(bytes->first)), bytes->second);
        out.value = q::Box<q::Data>(std::move(data));
        break;
      }
      case 6: out.value = static_cast<q::VCardSex>(member(at, std::size(q::kVCardSexNames), "invalid value")); break;
      case 7:
        out.value =
            static_cast<q::VCardGramGender>(member(at, std::size(q::kVCardGramGenderNames), "invalid value"));
        break;
      case 8: out.value = static_cast<q::VCardKind>(member(at, std::size(q::kVCardKindNames), "invalid value")); break;
      case 9: {
        q::VCardComponent component;
        auto parts = list(at, types::kArchivedStringSize, "value list out of bounds");
        for (std::size_t i = 0; parts && i < parts->second; ++i) {
          component.texts.push_back(text(parts->first + i * types::kArchivedStringSize, "invalid value"));
        }
        out.value = std::move(component);
        break;
      }
      default: fail("invalid value");
    }
    return out;
  }

  q::VCardEntry entry(std::size_t e) {
    q::VCardEntry out;
    const uint8_t group = member(e, 2, "invalid entry group");
    if (group == 1) out.group = text(e + 1, "invalid entry group");
    const uint8_t kind = byte(e + 9);
    if (kind == 0) {
      out.name = q::VCardProperty{q::VCardProperty::kOther, text(e + 10, "invalid entry property")};
    } else if (kind <= q::VCardProperty::kCount) {
      out.name = q::VCardProperty::known(static_cast<uint8_t>(kind - 1));
    } else {
      fail("invalid entry property");
    }
    auto params = list(e + 18, 18, "entry list out of bounds");
    for (std::size_t i = 0; params && i < params->second && error_.empty(); ++i) {
      out.params.push_back(param(params->first + i * 18));
    }
    auto values = list(e + 26, 19, "entry list out of bounds");
    for (std::size_t i = 0; values && i < values->second && error_.empty(); ++i) {
      out.values.push_back(value(values->first + i * 19));
    }
    return out;
  }

  store::ByteView view_;
  CheckedArchiveReader r_;
  std::string error_;
};

}  // namespace

std::expected<Bytes, std::string> archive_card(const q::VCard& card) {
  Bytes out;
  out.reserve(1024);
  CardImage image(out);
  std::vector<EntryData> entries;
  entries.reserve(card.entries.size());
  for (const auto& entry : card.entries) {
    auto laid = lay_entry(image, entry);
    if (!laid) return std::unexpected(laid.error());
    entries.push_back(*laid);
  }
  const ListPlace root{out.size(), card.entries.size()};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (auto put = put_entry(image, card.entries[i], entries[i]); !put) return std::unexpected(put.error());
  }
  if (auto put = image.put_list(root); !put) return std::unexpected(put.error());
  return out;
}

std::expected<q::VCard, std::string> read_card_archive(store::ByteView payload, std::size_t root) {
  return CardArchiveReader(payload).card(root);
}

}  // namespace v1::groupware
