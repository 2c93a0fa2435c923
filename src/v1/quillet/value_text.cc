// Value texts, entry lookups, entry identifiers and time zone copying.
#include "v1/quillet/value_text.h"

#include <openssl/evp.h>

#include <array>
#include <limits>

#include "platform/codec/base64.h"
#include "v1/quillet/icalendar_keywords.h"
#include "v1/quillet/property_ids.h"

namespace v1::quillet {
namespace {

// 7f1e1965-ae73-4454-b088-232c90730ce2
constexpr std::array<unsigned char, 16> kIdentifierNamespace = {0x7f, 0x1e, 0x19, 0x65, 0xae, 0x73, 0x44, 0x54,
                                                                0xb0, 0x88, 0x23, 0x2c, 0x90, 0x73, 0x0c, 0xe2};

std::optional<std::string_view> uri_text(const ICalendarUri& uri) {
  if (const auto* text = std::get_if<std::string>(&uri.value)) return std::string_view(*text);
  const auto& data = std::get<Data>(uri.value);
  if (data.content_type) return std::string_view(*data.content_type);
  return std::nullopt;
}

template <class T>
std::optional<std::string_view> keyword_of(const T& v) {
  return keyword_text(v);
}

}  // namespace

std::optional<std::string_view> value_text(const ICalendarValue& value) {
  return std::visit(
      [](const auto& v) -> std::optional<std::string_view> {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ICalendarText>) {
          return std::string_view(v.text);
        } else if constexpr (std::is_same_v<V, ICalendarUri>) {
          return uri_text(v);
        } else if constexpr (std::is_enum_v<V>) {
          return keyword_of(v);
        } else {
          return std::nullopt;
        }
      },
      value.value);
}

std::optional<std::string_view> parameter_text(const ICalendarParameterValue& value) {
  return std::visit(
      [](const auto& v) -> std::optional<std::string_view> {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ICalendarText>) {
          return std::string_view(v.text);
        } else if constexpr (std::is_same_v<V, bool>) {
          return v ? std::string_view("TRUE") : std::string_view("FALSE");
        } else if constexpr (std::is_same_v<V, ICalendarUri>) {
          return uri_text(v);
        } else if constexpr (std::is_same_v<V, ICalendarValueType>) {
          const auto i = static_cast<std::size_t>(v);
          if (i >= std::size(kICalendarValueTypeNames)) return std::nullopt;
          return kICalendarValueTypeNames[i];
        } else if constexpr (std::is_same_v<V, LinkRelation>) {
          return v.as_str();
        } else if constexpr (std::is_enum_v<V>) {
          return keyword_of(v);
        } else {
          return std::nullopt;
        }
      },
      value.value);
}

std::optional<std::string_view> entry_tzid(const ICalendarEntry& entry) {
  for (const auto& param : entry.params) {
    if (param.name.id != ICalendarParameterName::kTzid) continue;
    if (auto text = parameter_text(param.value)) return text;
  }
  return std::nullopt;
}

const ICalendarEntry* find_entry(const ICalendarComponent& component, const ICalendarProperty& property) {
  for (const auto& entry : component.entries) {
    if (entry.name.id != property.id) continue;
    if (!property.is_other() || entry.name.other == property.other) return &entry;
  }
  return nullptr;
}

std::optional<std::string_view> component_uid(const ICalendarComponent& component) {
  const auto* entry = find_entry(component, ICalendarProperty::known(property_id::kUid));
  if (!entry || entry->values.empty()) return std::nullopt;
  return value_text(entry->values.front());
}

std::string name_uuid(std::string_view name) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_len = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr);
  EVP_DigestUpdate(ctx, kIdentifierNamespace.data(), kIdentifierNamespace.size());
  EVP_DigestUpdate(ctx, name.data(), name.size());
  EVP_DigestFinal_ex(ctx, digest, &digest_len);
  EVP_MD_CTX_free(ctx);
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

std::optional<std::variant<std::string_view, std::string>> entry_identifier(const ICalendarEntry& entry) {
  for (const auto& param : entry.params) {
    if (param.name.id != ICalendarParameterName::kJsid) continue;
    if (auto text = parameter_text(param.value)) return *text;
    break;
  }
  if (entry.values.empty()) return std::nullopt;
  const auto& first = entry.values.front().value;
  if (const auto* text = std::get_if<ICalendarText>(&first)) return name_uuid(text->text);
  if (const auto* uri = std::get_if<ICalendarUri>(&first)) {
    if (const auto* text = std::get_if<std::string>(&uri->value)) return name_uuid(*text);
    const auto& data = std::get<Data>(uri->value);
    std::string rendered = "data:";
    if (data.content_type) rendered += *data.content_type;
    rendered += ";base64,";
    rendered += platform::codec::base64_encode(data.data);
    return name_uuid(rendered);
  }
  return std::nullopt;
}

void copy_timezones(ICalendar& target, const std::vector<ICalendarComponent>& source) {
  if (target.components.empty() ||
      target.components.front().component_type.id != ICalendarComponentType::kVcalendar) {
    return;
  }
  const auto is_observance = [](const ICalendarComponent& c) {
    return c.component_type.id == ICalendarComponentType::kStandard ||
           c.component_type.id == ICalendarComponentType::kDaylight;
  };
  for (const auto& zone : source) {
    if (zone.component_type.id != ICalendarComponentType::kVtimezone || zone.component_ids.empty()) continue;
    std::vector<uint32_t> valid;
    bool has_observance = false;
    for (const uint32_t id : zone.component_ids) {
      if (id >= source.size()) continue;
      valid.push_back(id);
      has_observance = has_observance || is_observance(source[id]);
    }
    if (!has_observance) continue;
    const std::size_t p = target.components.size();
    if (p + valid.size() > std::numeric_limits<uint32_t>::max()) continue;
    ICalendarComponent copy{zone.component_type, zone.entries, {}};
    for (std::size_t i = 0; i < valid.size(); ++i) copy.component_ids.push_back(static_cast<uint32_t>(p + 1 + i));
    target.components.push_back(std::move(copy));
    for (const uint32_t id : valid) {
      target.components.push_back(ICalendarComponent{source[id].component_type, source[id].entries, {}});
    }
    auto& root_ids = target.components.front().component_ids;
    root_ids.insert(root_ids.empty() ? root_ids.begin() : root_ids.begin() + 1, static_cast<uint32_t>(p));
  }
}

}  // namespace v1::quillet
