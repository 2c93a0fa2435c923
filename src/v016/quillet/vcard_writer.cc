// VCard::write_text: a card as vCard text in the version it declares. The
// older versions (3.0, 2.1, 2.0) differ in the ENCODING, TYPE and CHARSET
// parameters added before the values, in binary values (base64 alone rather
// than a "data:" URI) and in date and time forms (with separators).
#include <fmt/format.h>

#include "generic/trc/leaf_text.h"
#include "platform/text/ascii.h"
#include "v016/quillet/vcard.h"
#include "v016/quillet/writer.h"

namespace v016::quillet {
namespace {

using VT = VCardValueType;

std::string upper(std::string_view word) {
  std::string s(word);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

void write_name_vcard_writer(FoldingWriter& w, std::string_view name) {
  if (name.size() < FoldingWriter::kLineLimit) {
    w.write_token(name);
  } else {
    w.write_str(name);
  }
}

void write_jscomps(FoldingWriter& w, const std::vector<VCardJsComp>& items) {
  w.write_token("\"");
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) w.write_token(";");
    if (const auto* pos = std::get_if<VCardJsPosition>(&items[i])) {
      w.write_str(std::to_string(pos->position));
      if (pos->sub_position != 0) w.write_str("," + std::to_string(pos->sub_position));
      continue;
    }
    w.write_str("s,");
    const std::string& text = std::get<std::string>(items[i]);
    for (std::size_t k = 0; k < text.size(); ++k) {
      const char c = text[k];
      if (c == '\n' || c == '\r') continue;
      if (c == '"' || c == ',' || c == ':' || c == ';' || c == '=' || c == '\\') {
        const char pair[2] = {'\\', c};
        w.write_token(std::string_view(pair, 2));
      } else {
        std::size_t n = 1;
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0xF0) {
          n = 4;
        } else if (u >= 0xE0) {
          n = 3;
        } else if (u >= 0xC0) {
          n = 2;
        }
        n = std::min(n, text.size() - k);
        w.write_token(std::string_view(text).substr(k, n));
        k += n - 1;
      }
    }
  }
  w.write_token("\"");
}

void write_parameter_value_vcard_writer(FoldingWriter& w, const VCardParameterValue& v) {
  switch (v.index()) {
    case 0: write_param_value(w, std::get<0>(v)); break;
    case 1: w.write_str(std::to_string(std::get<1>(v))); break;
    case 2: {
      std::string text;
      write_utc_timestamp(text, std::get<2>(v).seconds);
      w.write_str(text);
      break;
    }
    case 3: w.write_token(std::get<3>(v) ? "TRUE" : "FALSE"); break;
    case 4: {
      const auto t = static_cast<std::size_t>(std::get<4>(v));
      if (t < std::size(kVCardValueTypeNames)) write_param_value(w, upper(kVCardValueTypeNames[t]));
      break;
    }
    case 5: write_param_value(w, upper(kVCardTypeWords[static_cast<uint8_t>(std::get<5>(v))])); break;
    case 6: write_param_value(w, as_str(std::get<6>(v))); break;
    case 7: write_param_value(w, upper(kVCardLevelWords[static_cast<uint8_t>(std::get<7>(v))])); break;
    case 8: write_param_value(w, upper(kVCardPhoneticWords[static_cast<uint8_t>(std::get<8>(v))])); break;
    case 9: write_jscomps(w, std::get<9>(v)); break;
    default: break;
  }
}

void append2(std::string& s, uint8_t v) { fmt::format_to(std::back_inserter(s), "{:02}", v); }

// Zone rule A (timestamps) and B (the others; a colon in older versions).
void write_zone(std::string& s, const PartialDateTime& t, bool colon) {
  if (!t.tz_hour) return;
  if (t.tz_minute) {
    if (*t.tz_hour == 0 && *t.tz_minute == 0) {
      s += 'Z';
      return;
    }
    s += t.tz_minus ? '-' : '+';
    append2(s, *t.tz_hour);
    if (colon) s += ':';
    append2(s, *t.tz_minute);
    return;
  }
  if (*t.tz_hour == 0) {
    s += 'Z';
    return;
  }
  s += t.tz_minus ? '-' : '+';
  append2(s, *t.tz_hour);
}

void write_time_part(std::string& s, const PartialDateTime& t, bool modern) {
  const char* sep = modern ? "" : ":";
  if (t.hour) {
    append2(s, *t.hour);
    if (t.minute) {
      s += sep;
      append2(s, *t.minute);
    }
    if (t.second) {
      s += sep;
      append2(s, *t.second);
    }
    return;
  }
  s += '-';
  if (t.minute) {
    append2(s, *t.minute);
    if (t.second) {
      s += sep;
      append2(s, *t.second);
    }
    return;
  }
  s += '-';
  if (t.second) {
    append2(s, *t.second);
  } else {
    s += '-';
  }
}

void write_date_part(std::string& s, const PartialDateTime& t, bool modern, bool time_or_zone) {
  const char* sep = modern ? "" : "-";
  auto year = [&] { fmt::format_to(std::back_inserter(s), "{:04}", *t.year); };
  if (t.year && t.month && t.day) {
    year();
    s += sep;
    append2(s, *t.month);
    s += sep;
    append2(s, *t.day);
  } else if (t.year && t.month) {
    year();
    if (!modern || !time_or_zone) s += '-';
    append2(s, *t.month);
  } else if (t.year && !t.day) {
    year();
  } else if (t.year) {
    // a year and a day without a month: no form
  } else if (t.month && t.day) {
    s += "--";
    append2(s, *t.month);
    s += sep;
    append2(s, *t.day);
  } else if (t.month) {
    s += "--";
    append2(s, *t.month);
  } else if (t.day) {
    s += "---";
    append2(s, *t.day);
  }
}

std::string date_time_text_vcard_writer(const PartialDateTime& t, VT type, bool modern) {
  std::string s;
  const bool has_time = t.hour || t.minute || t.second;
  switch (type) {
    case VT::Timestamp:
      fmt::format_to(std::back_inserter(s), "{:04}", t.year.value_or(0));
      append2(s, t.month.value_or(0));
      append2(s, t.day.value_or(0));
      if (modern || t.hour) {
        s += 'T';
        append2(s, t.hour.value_or(0));
        append2(s, t.minute.value_or(0));
        append2(s, t.second.value_or(0));
      }
      write_zone(s, t, false);
      break;
    case VT::Date:
      write_date_part(s, t, modern, has_time || t.tz_hour || t.tz_minute);
      break;
    case VT::DateAndOrTime:
    case VT::DateTime:
      write_date_part(s, t, modern, has_time || t.tz_hour || t.tz_minute);
      if (has_time) {
        s += 'T';
        write_time_part(s, t, modern);
      }
      write_zone(s, t, !modern);
      break;
    case VT::Time:
      if (has_time) write_time_part(s, t, modern);
      write_zone(s, t, !modern);
      break;
    case VT::UtcOffset:
      write_zone(s, t, !modern);
      break;
    default:
      break;
  }
  return s;
}

bool has_non_ascii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

void write_entry_vcard_writer(std::string& out, const VCardEntry& entry, VCardVersion version) {
  const bool modern = version == VCardVersion::V4_0;
  FoldingWriter w(out);
  if (entry.group) {
    write_name_vcard_writer(w, *entry.group);
    w.write_token(".");
  }
  write_name_vcard_writer(w, entry.name.as_str());

  std::vector<VT> value_types;
  bool has_type_param = false;
  const VCardParameter* previous = nullptr;
  for (const auto& p : entry.params) {
    const bool null = p.value.index() == 10;
    if (previous && previous->name == p.name) {
      w.write_token(",");
    } else {
      w.write_token(";");
      write_name_vcard_writer(w, p.name.as_str());
      if (!null) w.write_token("=");
    }
    write_parameter_value_vcard_writer(w, p.value);
    if (p.name.id == VCardParameterName::kValue && p.value.index() == 4) value_types.push_back(std::get<4>(p.value));
    if (p.name.id == VCardParameterName::kType) has_type_param = true;
    previous = (null || p.value.index() == 9) ? nullptr : &p;
  }

  if (!modern) {
    const Data* first_binary = nullptr;
    bool non_ascii = false;
    for (const auto& v : entry.values) {
      if (const auto* d = std::get_if<Data>(&v); d && !first_binary) first_binary = d;
      if (const auto* t = std::get_if<VCardText>(&v)) non_ascii = non_ascii || has_non_ascii(t->text);
      if (const auto* c = std::get_if<VCardComponent>(&v)) {
        for (const auto& t : c->texts) non_ascii = non_ascii || has_non_ascii(t);
      }
    }
    if (first_binary) {
      w.write_token(";ENCODING=b");
      if (first_binary->content_type && !has_type_param) {
        const std::string& media = *first_binary->content_type;
        std::optional<std::string> word;
        if (media == "application/x-x509-user-cert") {
          word = "X509";
        } else if (media == "application/pgp-keys") {
          word = "PGP";
        } else if (const auto slash = media.find('/'); slash != std::string::npos) {
          word = upper(std::string_view(media).substr(slash + 1));
        }
        if (word && legacy_media_type(entry.name.as_str(), *word) == media) {
          w.write_token(";TYPE=");
          w.write_token(*word);
        }
      }
    }
    if (non_ascii) w.write_token(";CHARSET=UTF-8");
  }
  w.write_token(":");

  const VT default_type = value_format(entry.name).first;
  auto effective = [&](std::size_t k) {
    if (k < value_types.size()) return value_types[k];
    return static_cast<uint8_t>(default_type) > 11 ? VT::Text : default_type;
  };
  const bool is_text = effective(0) == VT::Text;
  bool escape_semicolon = is_text;
  bool escape_comma = is_text;
  char separator = ';';
  switch (entry.name.id) {
    case VCardProperty::kNickname:
    case VCardProperty::kCategories:
      escape_comma = true;
      separator = ',';
      break;
    case VCardProperty::kGender:
    case VCardProperty::kOrg:
    case VCardProperty::kClientpidmap:
      escape_semicolon = true;
      break;
    case VCardProperty::kN:
    case VCardProperty::kAdr:
      escape_semicolon = true;
      escape_comma = true;
      break;
    default:
      break;
  }
  for (std::size_t k = 0; k < entry.values.size(); ++k) {
    if (k) w.write_token(std::string_view(&separator, 1));
    const VCardValue& v = entry.values[k];
    switch (v.index()) {
      case 0: write_text(w, std::get<0>(v).text, escape_semicolon, escape_comma); break;
      case 1: w.write_str(std::to_string(std::get<1>(v))); break;
      case 2: w.write_str(generic::trc::float_text(std::get<2>(v))); break;
      case 3: w.write_token(std::get<3>(v) ? "TRUE" : "FALSE"); break;
      case 4: w.write_str(date_time_text_vcard_writer(std::get<4>(v), effective(k), modern)); break;
      case 5:
        if (modern) {
          write_uri(w, Uri(std::get<5>(v)), true);
        } else {
          write_base64(w, std::get<5>(v).data);
        }
        break;
      case 6: w.write_token(kVCardSexWords[static_cast<uint8_t>(std::get<6>(v))]); break;
      case 7: w.write_token(upper(kVCardGramGenderWords[static_cast<uint8_t>(std::get<7>(v))])); break;
      case 8: w.write_token(upper(kVCardKindWords[static_cast<uint8_t>(std::get<8>(v))])); break;
      case 9: {
        const auto& texts = std::get<9>(v).texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
          if (i) w.write_token(",");
          write_text(w, texts[i], true, true);
        }
        break;
      }
      default: break;
    }
  }
  out += "\r\n";
}

}  // namespace

bool VCard::write_text(const std::vector<VCardEntry>& entries, std::string& out, VCardVersion version) {
  out += "BEGIN:VCARD\r\nVERSION:";
  out += as_str(version);
  out += "\r\n";
  for (const auto& e : entries) {
    if (e.name.id == VCardProperty::kBegin || e.name.id == VCardProperty::kEnd ||
        e.name.id == VCardProperty::kVersion) {
      continue;
    }
    write_entry_vcard_writer(out, e, version);
  }
  out += "END:VCARD\r\n";
  return true;
}

}  // namespace v016::quillet
