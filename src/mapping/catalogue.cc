#include "mapping/catalogue.h"

#include <map>

#include <fmt/format.h>

#include "platform/toml/toml.h"

namespace mapping {
namespace {

constexpr std::string_view kFile = "prompts.toml";

struct RawPrompt {
  std::string section;
  std::string scope;
  std::string trigger;
  std::vector<std::string> objects;
  std::string title;
  std::string v016;
  std::string v1;
  std::optional<std::string> recommendation;
  std::vector<RawField> fields;
};

struct RawCatalogue {
  uint32_t version = 0;
  std::vector<Section> sections;
  std::map<std::string, RawPrompt> prompt;
};

// Reads the elements of an array with `one`.
template <class T, class F>
Read<std::vector<T>> read_array(const ::toml::node& value, F one) {
  const auto* array = value.as_array();
  if (array == nullptr) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<T> out;
  for (const auto& item : *array) {
    auto read = one(item);
    if (!read) return std::unexpected(std::move(read.error()));
    out.push_back(std::move(*read));
  }
  return out;
}

// Reads a record whose fields `required` lists as required (by index).
Read<void> read_struct(const ::toml::node& value, std::string_view name, std::initializer_list<std::string_view> fields,
                       std::initializer_list<std::size_t> required,
                       const std::function<Read<void>(std::size_t, const ::toml::node&)>& field) {
  const auto* table = value.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(value, fmt::format("struct {}", name)));
  std::vector<bool> seen(fields.size());
  auto read = read_record(*table, fields, [&](std::size_t i, const ::toml::node& v) {
    seen[i] = true;
    return field(i, v);
  });
  if (!read) return read;
  for (auto i : required) {
    if (!seen[i]) return std::unexpected(missing_field(value, *(fields.begin() + i)));
  }
  return {};
}

Read<Section> read_section(const ::toml::node& value) {
  Section out;
  auto read = read_struct(value, "RawSection", {"id", "title"}, {0, 1}, [&](std::size_t i, const ::toml::node& v) {
    return assign(i == 0 ? out.id : out.title, read_string(v));
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return out;
}

Read<RawPrompt> read_prompt(const ::toml::node& value) {
  RawPrompt out;
  auto read = read_struct(
      value, "RawPrompt", {"section", "scope", "trigger", "objects", "title", "v016", "v1", "recommendation", "fields"},
      {0, 1, 2, 4, 5, 6, 8}, [&](std::size_t i, const ::toml::node& v) -> Read<void> {
        switch (i) {
          case 0: return assign(out.section, read_string(v));
          case 1: return assign(out.scope, read_string(v));
          case 2: return assign(out.trigger, read_string(v));
          case 3: return assign(out.objects, read_strings(v));
          case 4: return assign(out.title, read_string(v));
          case 5: return assign(out.v016, read_string(v));
          case 6: return assign(out.v1, read_string(v));
          case 7: {
            auto s = read_string(v);
            if (!s) return std::unexpected(std::move(s.error()));
            out.recommendation = std::move(*s);
            return {};
          }
          default: return assign(out.fields, read_array<RawField>(v, read_raw_field));
        }
      });
  if (!read) return std::unexpected(std::move(read.error()));
  return out;
}

Read<RawCatalogue> read_catalogue(const ::toml::table& root) {
  RawCatalogue out;
  auto read = read_struct(root, "RawCatalogue", {"version", "sections", "prompt"}, {0, 1, 2},
                          [&](std::size_t i, const ::toml::node& v) -> Read<void> {
                            switch (i) {
                              case 0: return assign(out.version, read_u32(v));
                              case 1: return assign(out.sections, read_array<Section>(v, read_section));
                              default: return assign(out.prompt, read_map<RawPrompt>(v, read_prompt));
                            }
                          });
  if (!read) {
    auto e = std::move(read.error());
    if (e.line == 0) e.line = e.column = 1;
    return std::unexpected(std::move(e));
  }
  return out;
}

}  // namespace

std::expected<Catalogue, Error> load_catalogue(std::string_view text) {
  auto root = platform::toml::parse(text);
  if (!root) return std::unexpected(Error::toml(std::string(kFile), root.error()));
  auto raw = read_catalogue(*root);
  if (!raw) return std::unexpected(Error::toml(std::string(kFile), raw.error().to_parse_error()));
  if (raw->version != 1) return std::unexpected(Error::catalogue(fmt::format("unsupported version {}", raw->version)));

  Catalogue out;
  out.sections_ = std::move(raw->sections);
  for (std::size_t n = 0; n < kPromptCount; ++n) {
    const auto id = static_cast<PromptId>(n);
    const auto name = prompt_name(id);
    const auto found = raw->prompt.find(std::string(name));
    if (found == raw->prompt.end()) return std::unexpected(Error::catalogue(fmt::format("missing prompt {}", name)));
    RawPrompt& rp = found->second;
    Prompt& p = out.prompts_[n];
    p.id = id;
    p.section = out.sections_.size();
    for (std::size_t s = 0; s < out.sections_.size() && p.section == out.sections_.size(); ++s) {
      if (out.sections_[s].id == rp.section) p.section = s;
    }
    if (p.section == out.sections_.size()) {
      return std::unexpected(Error::catalogue(fmt::format("{}: unknown section {}", name, rp.section)));
    }
    if (rp.scope == "global") {
      p.scope = Scope::global;
    } else if (rp.scope == "instance") {
      p.scope = Scope::instance;
    } else {
      return std::unexpected(Error::catalogue(fmt::format("{}: scope {}", name, rp.scope)));
    }
    for (const auto& rf : rp.fields) {
      auto field = compile_field(id, rf);
      if (!field) return std::unexpected(field.error());
      p.fields.push_back(std::move(*field));
    }
    for (const auto& f : p.fields) {
      if (!f.when) continue;
      bool known = false;
      for (const auto& other : p.fields) known = known || other.name == f.when->field;
      if (!known) {
        return std::unexpected(Error::catalogue(fmt::format("{}.{}: unknown field {}", name, f.name, f.when->field)));
      }
    }
    p.title = std::move(rp.title);
    p.trigger = std::move(rp.trigger);
    p.objects = std::move(rp.objects);
    p.v016 = std::move(rp.v016);
    p.v1 = std::move(rp.v1);
    p.recommendation = std::move(rp.recommendation);
  }
  for (const auto& [key, unused] : raw->prompt) {
    if (!prompt_id_from_name(key)) return std::unexpected(Error::catalogue(fmt::format("unknown prompt {}", key)));
  }
  return out;
}

}  // namespace mapping
