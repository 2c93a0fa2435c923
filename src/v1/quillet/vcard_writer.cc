// The vCard text writer: a card in version 2.0, 2.1, 3.0 or 4.0 through the
// folding writer (writer.h), so that one writer serves a growable text and
// the byte counter alike.
//
// card    := "BEGIN:VCARD" CRLF "VERSION:" version CRLF line* "END:VCARD" CRLF
// line    := [group "."] name param* [older-extras] ":" [value *(join value)] CRLF
//            [CRLF]                        ; 2.1 only, after embedded data
// param   := ";" name ["=" pvalue]         ; or "," pvalue after the same name
// older-extras := ";ENCODING=BASE64" | ";ENCODING=b" [";TYPE=" word]
//               | ";CHARSET=UTF-8"         ; versions before 4.0 only
//
// Names and keywords are moved whole to the next line when they do not fit;
// escapes are never split; texts are cut between characters; digits and
// base64 anywhere.
#include <algorithm>
#include <cstring>
#include <string>

#include "generic/trc/leaf_text.h"
#include "platform/try.h"
#include "v1/groupware/byte_counter.h"
#include "v1/quillet/vcard.h"
#include "v1/quillet/vcard_legacy.h"
#include "v1/quillet/writer.h"

namespace v1::quillet {
namespace {

using VCardVT = VCardValueType;
using VCardPN = VCardParameterName;

constexpr std::string_view kVCardWriterValueTypes[] = {
    "BOOLEAN", "DATE", "DATE-AND-OR-TIME", "DATE-TIME", "FLOAT", "INTEGER", "LANGUAGE-TAG", "TEXT", "TIME",
    "TIMESTAMP", "URI", "UTC-OFFSET"};
constexpr std::string_view kVCardWriterLevels[] = {"BEGINNER", "AVERAGE", "EXPERT", "HIGH", "MEDIUM", "LOW"};
constexpr std::string_view kVCardWriterPhonetics[] = {"IPA", "JYUT", "PINY", "SCRIPT"};

template <class E, std::size_t N>
std::string_view vcard_writer_word(const std::string_view (&words)[N], E value) {
  const auto i = static_cast<std::size_t>(value);
  return i < N ? words[i] : std::string_view();
}

// The types the writer has no form of their own for count as TEXT.
VCardVT vcard_writer_plain_type(VCardVT type) { return type > VCardVT::UtcOffset ? VCardVT::Text : type; }

std::string_view vcard_header(VCardVersion version) {
  switch (version) {
    case VCardVersion::V2_0: return "BEGIN:VCARD\r\nVERSION:2.0\r\n";
    case VCardVersion::V2_1: return "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    case VCardVersion::V3_0: return "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    default: return "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  }
}

// What the values of one entry are written with.
struct VCardLineContext {
  const VCardEntry& entry;
  bool v4 = true;
  VCardVT entry_type = VCardVT::Text;
  VCardVT default_type = VCardVT::Text;
  bool escape_semicolons = false;
  bool escape_commas = false;
};

// ---------------------------------------------------------------- parameters

bool vcard_write_param_text(FoldedWriter& w, std::string_view text, bool always_quoted, ParamEscape mode) {
  if (always_quoted || text.find_first_of(" \",:;=") != std::string_view::npos)
    return w.write_quoted_param_value(text, mode);
  return w.write_param_value(text, mode);
}

// Days since 1970-01-01 to year, month, day (proleptic Gregorian, any day).
void vcard_civil_from_days(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

// YYYYMMDD "T" HHMMSS "Z" of Unix seconds.
bool vcard_write_param_timestamp(FoldedWriter& w, int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t year = 0;
  unsigned month = 0, day = 0;
  vcard_civil_from_days(days, year, month, day);
  if (year < 0 && !w.write_whole("-")) return false;
  const uint64_t magnitude = year < 0 ? 0 - static_cast<uint64_t>(year) : static_cast<uint64_t>(year);
  return w.write_padded_number(magnitude, 4) && w.write_padded_number(month, 2) && w.write_padded_number(day, 2) &&
         w.write_whole("T") && w.write_padded_number(static_cast<uint64_t>(rest / 3600), 2) &&
         w.write_padded_number(static_cast<uint64_t>(rest / 60 % 60), 2) &&
         w.write_padded_number(static_cast<uint64_t>(rest % 60), 2) && w.write_whole("Z");
}

// A JSCOMPS text: the six separators of the list get a backslash, CR and
// LF are left out.
bool vcard_write_jscomp_text(FoldedWriter& w, std::string_view text) {
  if (text.empty()) return true;
  if (!w.write_whole("s,")) return false;
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool escaped = c == '"' || c == ',' || c == ':' || c == ';' || c == '=' || c == '\\';
    if (!escaped && c != '\r' && c != '\n') continue;
    if (!w.write_text(text.substr(run, i - run))) return false;
    if (escaped) {
      const char pair[2] = {'\\', c};
      if (!w.write_whole(std::string_view(pair, 2))) return false;
    }
    run = i + 1;
  }
  return w.write_text(text.substr(run));
}

bool vcard_write_jscomps(FoldedWriter& w, const std::vector<VCardJsComp>& list) {
  if (!w.write_whole("\"")) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0 && !w.write_whole(";")) return false;
    if (const auto* position = std::get_if<VCardJsPosition>(&list[i])) {
      if (!w.write_padded_number(position->first, 0)) return false;
      if (position->second != 0 && (!w.write_whole(",") || !w.write_padded_number(position->second, 0)))
        return false;
    } else if (!vcard_write_jscomp_text(w, std::get<VCardJsSeparator>(list[i]).text)) {
      return false;
    }
  }
  return w.write_whole("\"");
}

bool vcard_write_param_value(FoldedWriter& w, const VCardParameter& p, ParamEscape mode) {
  const auto& v = p.value;
  switch (v.index()) {
    case 0: return vcard_write_param_text(w, std::get<0>(v), p.name == VCardPN::known(VCardPN::kJsptr), mode);
    case 1: return w.write_padded_number(std::get<1>(v), 0);
    case 2: return vcard_write_param_timestamp(w, std::get<2>(v).seconds);
    case 3: return w.write_whole(std::get<3>(v) ? "TRUE" : "FALSE");
    case 4: return w.write_param_value(vcard_writer_word(kVCardWriterValueTypes, std::get<4>(v)), mode);
    case 5: {
      std::string word(vcard_writer_word(kVCardTypeNames, std::get<5>(v)));
      std::transform(word.begin(), word.end(), word.begin(),
                     [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
      return w.write_param_value(word, mode);
    }
    case 6: return w.write_param_value(vcard_writer_word(kCalendarScaleNames, std::get<6>(v)), mode);
    case 7: return w.write_param_value(vcard_writer_word(kVCardWriterLevels, std::get<7>(v)), mode);
    case 8: return w.write_param_value(vcard_writer_word(kVCardWriterPhonetics, std::get<8>(v)), mode);
    case 9: return vcard_write_jscomps(w, std::get<9>(v));
    default: return true;  // no value: the name stands alone
  }
}

std::string_view vcard_param_name_text(const VCardParameterName& name) {
  return name.id == VCardPN::kOther ? std::string_view(name.other) : kVCardParameterNames[name.id];
}

bool vcard_has_binary(const VCardEntry& entry) {
  return std::any_of(entry.values.begin(), entry.values.end(),
                     [](const VCardValue& v) { return std::holds_alternative<Box<Data>>(v.value); });
}

// Whether the parameter is left out in an older version.
bool vcard_param_left_out(const VCardParameter& p, bool binary) {
  return p.name == VCardPN::known(VCardPN::kPropId) || p.name == VCardPN::known(VCardPN::kJscomps) ||
         (binary && p.name == VCardPN::known(VCardPN::kMediatype));
}

bool vcard_write_params(FoldedWriter& w, const VCardEntry& entry, bool v4, bool binary) {
  const ParamEscape mode = v4 ? ParamEscape::Caret : ParamEscape::Backslash;
  const VCardParameter* previous = nullptr;
  for (const auto& p : entry.params) {
    if (!v4 && vcard_param_left_out(p, binary)) continue;
    if (previous != nullptr && previous->name == p.name) {
      if (!w.write_whole(",")) return false;
    } else {
      if (!w.write_whole(";") || !w.write_token(vcard_param_name_text(p.name))) return false;
      if (std::holds_alternative<VCardNull>(p.value)) {
        previous = &p;
        continue;
      }
      if (!w.write_whole("=")) return false;
    }
    if (!vcard_write_param_value(w, p, mode)) return false;
    previous = &p;
  }
  return true;
}

// ---------------------------------------------------------------- dates

bool vcard_write_offset(FoldedWriter& w, const PartialDateTime& v, bool v4) {
  if (!v.tz_hour) return true;
  if (*v.tz_hour == 0 && v.tz_minute.value_or(0) == 0) return w.write_whole("Z");
  if (!w.write_whole(v.tz_minus ? "-" : "+") || !w.write_padded_number(*v.tz_hour, 2)) return false;
  if (!v.tz_minute) return true;
  if (!v4 && !w.write_whole(":")) return false;
  return w.write_padded_number(*v.tz_minute, 2);
}

bool vcard_has_time(const PartialDateTime& v) { return v.hour || v.minute || v.second; }

bool vcard_write_date_part(FoldedWriter& w, const PartialDateTime& v, bool v4) {
  const auto two = [&](std::optional<uint8_t> n) { return w.write_padded_number(*n, 2); };
  if (v.year) {
    if (!v.month) return v.day ? true : w.write_padded_number(*v.year, 4);
    if (!w.write_padded_number(*v.year, 4)) return false;
    if (!v.day) {
      const bool dash = !v4 || (!vcard_has_time(v) && !v.tz_hour);
      return (!dash || w.write_bytes("-")) && two(v.month);
    }
    return (v4 || w.write_bytes("-")) && two(v.month) && (v4 || w.write_bytes("-")) && two(v.day);
  }
  if (v.month) {
    if (!w.write_bytes("--") || !two(v.month)) return false;
    return !v.day || ((v4 || w.write_bytes("-")) && two(v.day));
  }
  if (v.day) return w.write_bytes("---") && two(v.day);
  return true;
}

bool vcard_write_time_part(FoldedWriter& w, const PartialDateTime& v, bool v4) {
  if (!vcard_has_time(v)) return true;
  bool written = false;
  for (const auto& part : {v.hour, v.minute, v.second}) {
    if (part) {
      if (written && !v4 && !w.write_whole(":")) return false;
      if (!w.write_padded_number(*part, 2)) return false;
      written = true;
    } else if (!written && !w.write_bytes("-")) {
      return false;
    }
  }
  return true;
}

// The offset of a TIMESTAMP value: nothing, "Z", or sign, hour and minutes
// with nothing between them.
bool vcard_write_timestamp_zone(FoldedWriter& w, const PartialDateTime& v) { return vcard_write_offset(w, v, true); }

bool vcard_write_timestamp(FoldedWriter& w, const PartialDateTime& v, bool v4) {
  const auto num = [&](std::optional<uint8_t> n) { return w.write_padded_number(n.value_or(0), 2); };
  if (!w.write_padded_number(v.year.value_or(0), 4) || !num(v.month) || !num(v.day)) return false;
  if (v4 || v.hour) {
    if (!w.write_whole("T") || !num(v.hour) || !num(v.minute) || !num(v.second)) return false;
  }
  return vcard_write_timestamp_zone(w, v);
}

bool vcard_write_date_time(FoldedWriter& w, const PartialDateTime& v, VCardVT type, bool v4) {
  switch (type) {
    case VCardVT::Date: return vcard_write_date_part(w, v, v4);
    case VCardVT::DateAndOrTime:
    case VCardVT::DateTime:
      if (!vcard_write_date_part(w, v, v4)) return false;
      if (vcard_has_time(v) && (!w.write_whole("T") || !vcard_write_time_part(w, v, v4))) return false;
      return vcard_write_offset(w, v, v4);
    case VCardVT::Time: return vcard_write_time_part(w, v, v4) && vcard_write_offset(w, v, v4);
    case VCardVT::UtcOffset: return vcard_write_offset(w, v, v4);
    case VCardVT::Timestamp: return vcard_write_timestamp(w, v, v4);
    default: return true;  // no date form for this type
  }
}

// The value type of value `index`: the entry's type for the first, else the
// type of the VALUE parameter of the same position, else the default.
VCardVT vcard_value_type_at(const VCardLineContext& c, std::size_t index) {
  if (index == 0) return c.entry_type;
  std::size_t seen = 0;
  for (const auto& p : c.entry.params) {
    if (p.name != VCardPN::known(VCardPN::kValue)) continue;
    if (seen++ == index) {
      if (const auto* type = std::get_if<VCardVT>(&p.value)) return *type;
      break;
    }
  }
  return c.default_type;
}

// ---------------------------------------------------------------- values

bool vcard_write_binary(FoldedWriter& w, const Data& data, const VCardLineContext& c) {
  if (c.v4) {
    if (!w.write_text("data:")) return false;
    if (data.content_type && !w.write_text(*data.content_type)) return false;
    if (!(c.escape_semicolons ? w.write_whole("\\;") : w.write_whole(";"))) return false;
    if (!w.write_whole("base64\\,")) return false;
  }
  bool failed = false;
  w.write_base64(data.data, failed);
  return !failed;
}

bool vcard_write_value(FoldedWriter& w, const VCardValue& value, std::size_t index, const VCardLineContext& c) {
  const auto& v = value.value;
  switch (v.index()) {
    case 0: return w.write_escaped_text(std::get<0>(v).text, c.escape_semicolons, c.escape_commas);
    case 1: return w.write_signed_number(std::get<1>(v));
    case 2: return w.write_text(generic::trc::float_text(std::get<2>(v)));
    case 3: return w.write_whole(std::get<3>(v) ? "TRUE" : "FALSE");
    case 4: return vcard_write_date_time(w, std::get<4>(v), vcard_value_type_at(c, index), c.v4);
    case 5: return vcard_write_binary(w, *std::get<5>(v), c);
    case 6: return w.write_whole(vcard_writer_word(kVCardSexNames, std::get<6>(v)));
    case 7: return w.write_token(vcard_writer_word(kVCardGramGenderNames, std::get<7>(v)));
    case 8: return w.write_token(vcard_writer_word(kVCardKindNames, std::get<8>(v)));
    default: {
      const auto& texts = std::get<9>(v).texts;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0 && !w.write_whole(",")) return false;
        if (!w.write_escaped_text(texts[i], true, true)) return false;
      }
      return true;
    }
  }
}

// How many values a line carries: older versions cut N at 5 and ADR at 7.
std::size_t vcard_written_count(const VCardEntry& entry, bool v4) {
  std::size_t n = entry.values.size();
  if (!v4 && entry.name == VCardProperty::known(VCardProperty::kN)) n = std::min<std::size_t>(n, 5);
  if (!v4 && entry.name == VCardProperty::known(VCardProperty::kAdr)) n = std::min<std::size_t>(n, 7);
  return n;
}

bool vcard_has_high_octet(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool vcard_needs_charset(const VCardEntry& entry, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto& v = entry.values[i].value;
    if (const auto* text = std::get_if<VCardText>(&v)) {
      if (vcard_has_high_octet(text->text)) return true;
    } else if (const auto* component = std::get_if<VCardComponent>(&v)) {
      if (std::any_of(component->texts.begin(), component->texts.end(), vcard_has_high_octet)) return true;
    }
  }
  return false;
}

// ENCODING and TYPE of embedded data, else CHARSET of non-ASCII text.
bool vcard_write_older_extras(FoldedWriter& w, const VCardEntry& entry, VCardVersion version, std::size_t count) {
  const auto binary = std::find_if(entry.values.begin(), entry.values.end(), [](const VCardValue& v) {
    return std::holds_alternative<Box<Data>>(v.value);
  });
  if (binary == entry.values.end()) return !vcard_needs_charset(entry, count) || w.write_whole(";CHARSET=UTF-8");
  if (!w.write_whole(version == VCardVersion::V2_1 ? ";ENCODING=BASE64" : ";ENCODING=b")) return false;
  const Data& data = *std::get<Box<Data>>(binary->value);
  const bool has_type = std::any_of(entry.params.begin(), entry.params.end(),
                                    [](const VCardParameter& p) { return p.name == VCardPN::known(VCardPN::kType); });
  if (!data.content_type || has_type) return true;
  const auto word = vcard::legacy_type_text(entry.name.as_str(), *data.content_type);
  return !word || (w.write_whole(";TYPE=") && w.write_token(*word));
}

VCardLineContext vcard_line_context(const VCardEntry& entry, bool v4) {
  VCardLineContext c{entry};
  c.v4 = v4;
  const auto info = entry.name.value_info();
  c.default_type = vcard_writer_plain_type(info.type);
  c.entry_type = c.default_type;
  for (const auto& p : entry.params) {
    if (const auto* type = std::get_if<VCardVT>(&p.value)) {
      c.entry_type = vcard_writer_plain_type(*type);
      break;
    }
  }
  const bool text = c.entry_type == VCardVT::Text;
  switch (info.layout) {
    case VCardValueLayout::CommaList:
      c.escape_semicolons = text;
      c.escape_commas = true;
      break;
    case VCardValueLayout::SemicolonList:
      c.escape_semicolons = true;
      c.escape_commas = text;
      break;
    case VCardValueLayout::Structured:
      c.escape_semicolons = true;
      c.escape_commas = true;
      break;
    default:
      c.escape_semicolons = text;
      c.escape_commas = text;
      break;
  }
  return c;
}

}  // namespace

bool VCard::write_properties(const VCardEntry& entry, FoldedWriter& w, VCardVersion version) {
  const bool v4 = version == VCardVersion::V4_0;
  if (entry.group && (!w.write_token(*entry.group) || !w.write_whole("."))) return false;
  if (!w.write_token(entry.name.as_str())) return false;
  const bool binary = vcard_has_binary(entry);
  if (!vcard_write_params(w, entry, v4, binary)) return false;
  const std::size_t count = vcard_written_count(entry, v4);
  if (!v4 && !vcard_write_older_extras(w, entry, version, count)) return false;
  if (!w.write_whole(":")) return false;
  const VCardLineContext context = vcard_line_context(entry, v4);
  const std::string_view join =
      entry.name.value_info().layout == VCardValueLayout::CommaList ? std::string_view(",") : std::string_view(";");
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && !w.write_whole(join)) return false;
    if (!vcard_write_value(w, entry.values[i], i, context)) return false;
  }
  if (!w.line_end()) return false;
  return !(binary && version == VCardVersion::V2_1) || w.line_end();
}

WriteResult VCard::write(TextSink sink, VCardVersion version) const {
  LineBuffer buffer(sink);
  FoldedWriter writer(buffer);
  bool ok = buffer.append(vcard_header(version));
  for (const auto& entry : entries) {
    if (!ok) break;
    const uint8_t id = entry.name.id;
    if (id == VCardProperty::kBegin || id == VCardProperty::kEnd || id == VCardProperty::kVersion) continue;
    ok = write_properties(entry, writer, version);
  }
  if (ok && buffer.append("END:VCARD\r\n") && buffer.flush()) return {};
  return std::unexpected(buffer.error().value_or(WriteError{}));
}

std::expected<std::string, WriteError> VCard::to_text(VCardVersion version) const {
  std::string text;
  StringSink sink{text};
  TW_CHECK(write(sink, version));
  return text;
}

std::optional<uint64_t> VCard::text_size(VCardVersion version) const {
  uint64_t total = 0;
  groupware::ByteCounter counter(total);
  if (!write(counter, version)) return std::nullopt;
  return total;
}

}  // namespace v1::quillet
