// The question catalogue: the sections and the 18 prompts the operator may
// be asked, compiled from the catalogue text ("prompts.toml" in messages).
//
//   RawCatalogue  version (u32), sections ([[sections]]: RawSection),
//                 prompt (table: prompt name -> RawPrompt); all required
//   RawSection    id, title
//   RawPrompt     section, scope, trigger, objects?, title, v016, v1,
//                 recommendation?, fields (array of RawField)
//
// A text that does not fit these records is a Toml error of "prompts.toml";
// a failed check is a Catalogue error.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/error.h"
#include "mapping/field.h"
#include "mapping/prompt_id.h"

namespace mapping {

struct Section {
  std::string id;
  std::string title;
};

enum class Scope : uint8_t { global, instance };

struct Prompt {
  PromptId id{};
  std::size_t section = 0;  // position in Catalogue::sections()
  Scope scope = Scope::global;
  std::string title;
  std::string trigger;
  std::vector<std::string> objects;
  std::string v016;
  std::string v1;
  std::optional<std::string> recommendation;
  std::vector<Field> fields;
};

class Catalogue {
 public:
  const std::vector<Section>& sections() const { return sections_; }
  const Prompt& prompt(PromptId id) const { return prompts_[static_cast<std::size_t>(id)]; }
  // All 18 prompts in identifier order.
  const std::array<Prompt, kPromptCount>& prompts() const { return prompts_; }

 private:
  friend std::expected<Catalogue, Error> load_catalogue(std::string_view text);
  std::vector<Section> sections_;
  std::array<Prompt, kPromptCount> prompts_;
};

std::expected<Catalogue, Error> load_catalogue(std::string_view text);

}  // namespace mapping
