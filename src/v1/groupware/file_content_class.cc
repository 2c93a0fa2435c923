#include "v1/groupware/file_content_class.h"

#include <array>
#include <string>

#include "platform/text/white_space.h"
#include "v1/groupware/document_kind.h"

namespace v1::groupware {
namespace {

using Class = FileContentClass;

struct ExtensionClass {
  std::string_view extension;
  Class::Value value;
};

constexpr std::array kClassExtensions = {
    ExtensionClass{"htm", Class::Html},       ExtensionClass{"html", Class::Html},
    ExtensionClass{"xhtml", Class::Html},     ExtensionClass{"c", Class::Text},
    ExtensionClass{"cfg", Class::Text},       ExtensionClass{"conf", Class::Text},
    ExtensionClass{"cpp", Class::Text},       ExtensionClass{"css", Class::Text},
    ExtensionClass{"csv", Class::Text},       ExtensionClass{"go", Class::Text},
    ExtensionClass{"h", Class::Text},         ExtensionClass{"ini", Class::Text},
    ExtensionClass{"java", Class::Text},      ExtensionClass{"js", Class::Text},
    ExtensionClass{"json", Class::Text},      ExtensionClass{"log", Class::Text},
    ExtensionClass{"markdown", Class::Text},  ExtensionClass{"md", Class::Text},
    ExtensionClass{"php", Class::Text},       ExtensionClass{"py", Class::Text},
    ExtensionClass{"rb", Class::Text},        ExtensionClass{"rs", Class::Text},
    ExtensionClass{"rst", Class::Text},       ExtensionClass{"sh", Class::Text},
    ExtensionClass{"sql", Class::Text},       ExtensionClass{"srt", Class::Text},
    ExtensionClass{"tex", Class::Text},       ExtensionClass{"text", Class::Text},
    ExtensionClass{"toml", Class::Text},      ExtensionClass{"ts", Class::Text},
    ExtensionClass{"tsv", Class::Text},       ExtensionClass{"txt", Class::Text},
    ExtensionClass{"vtt", Class::Text},       ExtensionClass{"xml", Class::Text},
    ExtensionClass{"yaml", Class::Text},      ExtensionClass{"yml", Class::Text},
};

char lower_class_byte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

Class::Value class_of_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return Class::Other;
  const std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 8) return Class::Other;
  std::string lower(ext);
  for (char& c : lower) c = lower_class_byte(c);
  for (const ExtensionClass& e : kClassExtensions)
    if (e.extension == lower) return e.value;
  return Class::Other;
}

bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trim_ascii_blanks(std::string_view s) {
  while (!s.empty() && is_ascii_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool is_media_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$&+-.^_").find(c) != std::string_view::npos;
}

// 1 to 127 characters: a letter or digit first, then name characters.
bool is_media_name(std::string_view s) {
  if (s.empty() || s.size() > 127) return false;
  const char c = s.front();
  if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  for (char x : s)
    if (!is_media_name_char(x)) return false;
  return true;
}

std::string_view before_parameters(std::string_view media_type) {
  const std::size_t semi = media_type.find(';');
  return semi == std::string_view::npos ? media_type : media_type.substr(0, semi);
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

Class::Value class_of_application_subtype(std::string_view subtype, std::string_view name) {
  static constexpr std::array kTextual = {std::string_view("xml"),  std::string_view("json"),
                                          std::string_view("x-sh"), std::string_view("yaml"),
                                          std::string_view("toml"), std::string_view("x-yaml"),
                                          std::string_view("javascript")};
  for (std::string_view t : kTextual)
    if (subtype == t) return Class::Text;
  if (subtype == "xhtml+xml") return Class::Html;
  if (subtype == "octet-stream") return class_of_extension(name);
  if (ends_with(subtype, "+json") || ends_with(subtype, "+xml")) return Class::Text;
  return Class::Other;
}

}  // namespace

FileContentClass FileContentClass::detect(std::string_view file_name, std::optional<std::string_view> media_type) {
  if (!media_type) {
    if (document_kind(std::nullopt, file_name)) return {Document};
    return {class_of_extension(file_name)};
  }
  // The well-formed, lower-cased type and subtype, when the text is one.
  const std::string_view essence = trim_ascii_blanks(before_parameters(*media_type));
  const std::size_t slash = essence.find('/');
  std::string type;
  std::string subtype;
  bool valid = false;
  if (slash != std::string_view::npos && is_media_name(essence.substr(0, slash)) &&
      is_media_name(essence.substr(slash + 1))) {
    valid = true;
    for (char c : essence.substr(0, slash)) type.push_back(lower_class_byte(c));
    for (char c : essence.substr(slash + 1)) subtype.push_back(lower_class_byte(c));
  }
  if (valid && type == "text") {
    if (subtype == "html") return {Html};
    return {document_kind(std::pair<std::string_view, std::string_view>("text", subtype), std::nullopt) ? Document
                                                                                                      : Text};
  }
  const std::string_view raw = platform::text::trim_white_space(before_parameters(*media_type));
  const std::size_t raw_slash = raw.find('/');
  const std::string_view raw_type = raw.substr(0, raw_slash);
  const std::string_view raw_subtype = raw_slash == std::string_view::npos ? std::string_view() : raw.substr(raw_slash + 1);
  if (document_kind(std::pair(raw_type, raw_subtype), file_name)) return {Document};
  if (!valid) return {class_of_extension(file_name)};
  if (type != "application") return {Other};
  return {class_of_application_subtype(subtype, file_name)};
}

}  // namespace v1::groupware
