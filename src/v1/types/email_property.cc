#include "v1/types/email_property.h"

#include <array>
#include <charconv>

#include "generic/email/jmap_names.h"
#include "v1/types/property_path.h"

namespace v1::types {
namespace {

// The named properties by number; 11 is the header property.
constexpr const auto& kNames = generic::email::kEmailPropertyNames;

// Push value by property number; 0xFF where there is no push form.
constexpr std::array<uint8_t, kNames.size()> kPush = [] {
  std::array<uint8_t, kNames.size()> t{};
  t.fill(0xFF);
  const auto& properties = generic::email::kPushEmailPropertyNumbers;
  for (std::size_t push = 0; push < properties.size(); ++push) t[properties[push]] = static_cast<uint8_t>(push);
  return t;
}();
constexpr std::array<std::string_view, 7> kForms = {"asRaw", "asText", "asAddresses", "asGroupedAddresses",
                                                    "asMessageIds", "asDate", "asURLs"};

std::optional<uint8_t> lookup(std::string_view text, bool elements_only) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (i == EmailProperty::kHeader || kNames[i] != text) continue;
    if (elements_only && (i == EmailProperty::kMetadata || i == EmailProperty::kPrivateMetadata)) return std::nullopt;
    return static_cast<uint8_t>(i);
  }
  return std::nullopt;
}

// The parent property, or the last item of a parent path when it is a property.
const EmailProperty* parent_property(const EmailProperty::Parent& parent) {
  const EmailProperty* const* p = std::get_if<const EmailProperty*>(&parent);
  if (!p || !*p) return nullptr;
  if (const PropertyPath* path = (*p)->as_path()) {
    if (path->items.empty()) return nullptr;
    return std::get_if<EmailProperty>(&path->items.back());
  }
  return *p;
}

}  // namespace

void HeaderProperty::write(std::string& sink) const {
  sink += "header:";
  sink += name;
  if (raw_written) sink += ":asRaw";
  if (form != HeaderForm::Raw) {
    sink += ':';
    sink += kForms[static_cast<std::size_t>(form)];
  }
  if (all) sink += ":all";
}

EmailProperty EmailPushProperty::to_property() const {
  if (const auto* h = std::get_if<Header>(&value)) return EmailProperty::header({h->name, h->form, false, h->all});
  const uint8_t push = std::get<uint8_t>(value);
  for (std::size_t i = 0; i < kPush.size(); ++i)
    if (kPush[i] == push) return EmailProperty::named(static_cast<uint8_t>(i));
  return EmailProperty::named(0);
}

EmailProperty EmailProperty::path(PropertyPath p) {
  return EmailProperty(Value(std::make_shared<const PropertyPath>(std::move(p))));
}

const PropertyPath* EmailProperty::as_path() const {
  const auto* p = std::get_if<std::shared_ptr<const PropertyPath>>(&v_);
  return p ? p->get() : nullptr;
}

uint8_t EmailProperty::number() const {
  switch (v_.index()) {
    case 0: return std::get<Named>(v_).number;
    case 1: return kHeader;
    case 2: return kKeyword;
    case 3: return kId;
    case 4: return kIdReference;
    default: return kPath;
  }
}

bool operator==(const EmailProperty& a, const EmailProperty& b) {
  if (a.v_.index() != b.v_.index()) return false;
  if (const auto* pa = a.as_path()) return *pa == *b.as_path();
  return a.v_ == b.v_;
}

std::string_view EmailProperty::name() const {
  const auto* n = std::get_if<Named>(&v_);
  return n ? kNames[n->number] : std::string_view();
}

std::optional<EmailProperty> EmailProperty::parse_element_name(std::string_view text) {
  if (auto n = lookup(text, true)) return named(*n);
  return std::nullopt;
}

std::optional<EmailProperty> EmailProperty::parse_key(std::optional<Parent> parent, std::string_view text,
                                                      uint8_t depth) {
  if (!parent) {
    if (auto n = lookup(text, false)) return named(*n);
    return parse_header_or_path(text, true, depth);
  }
  const EmailProperty* p = parent_property(*parent);
  if (p && p->is_named(kMailboxIds)) {
    if (!text.empty() && text[0] == '#') return id_reference(std::string(text.substr(1)));
    if (auto i = Id::from_base32(text)) return id(*i);
    return std::nullopt;
  }
  if (p && p->is_named(kKeywords)) {
    if (auto k = Keyword::from_jmap_key(text)) return keyword(std::move(*k));
    return std::nullopt;
  }
  if (auto e = parse_element_name(text)) return e;
  return parse_header_or_path(text, false, depth);
}

std::optional<EmailProperty> EmailProperty::parse_header_or_path(std::string_view text, bool paths_allowed,
                                                                 uint8_t depth) {
  if (text.size() >= 7 && text.starts_with("header:")) {
    std::string_view rest = text.substr(7);
    std::vector<std::string_view> segments;
    for (std::size_t i = 0;;) {
      std::size_t colon = rest.find(':', i);
      segments.push_back(rest.substr(i, colon == std::string_view::npos ? std::string_view::npos : colon - i));
      if (colon == std::string_view::npos) break;
      i = colon + 1;
    }
    if (segments.size() > 3 || segments[0].empty()) return std::nullopt;
    HeaderProperty h;
    h.name = std::string(segments[0]);
    if (segments.size() >= 2) {
      if (segments[1] == "all") {
        h.all = true;
      } else {
        std::size_t f = 0;
        while (f < kForms.size() && kForms[f] != segments[1]) ++f;
        if (f == kForms.size()) return std::nullopt;
        h.form = static_cast<HeaderForm>(f);
        h.raw_written = f == 0;
      }
    }
    if (segments.size() == 3) {
      if (segments[2] != "all" || h.all) return std::nullopt;
      h.all = true;
    }
    return header(std::move(h));
  }
  if (paths_allowed && text.find('/') != std::string_view::npos) {
    auto p = PropertyPath::parse(text, depth);
    if (!p) return std::nullopt;
    return path(std::move(*p));
  }
  return std::nullopt;
}

std::string EmailProperty::to_text() const {
  switch (v_.index()) {
    case 0: return std::string(name());
    case 1: {
      std::string out;
      std::get<HeaderProperty>(v_).write(out);
      return out;
    }
    case 2: return std::string(std::get<Keyword>(v_).as_str());
    case 3: return std::get<Id>(v_).to_base32();
    case 4: return "#" + std::get<IdReference>(v_).name;
    default: {
      std::string out;
      as_path()->write(out);
      return out;
    }
  }
}

std::optional<EmailPushProperty> EmailProperty::to_push_property() const {
  if (const auto* n = std::get_if<Named>(&v_)) {
    if (kPush[n->number] == 0xFF) return std::nullopt;
    return EmailPushProperty{kPush[n->number]};
  }
  if (const auto* h = as_header()) return EmailPushProperty{EmailPushProperty::Header{h->name, h->form, h->all}};
  return std::nullopt;
}

}  // namespace v1::types
