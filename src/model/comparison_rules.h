// The readings of stored values that comparing two stores' objects needs and
// that belong to a store version's libraries: calendar and card texts as a
// version's parser reads them, e-mail keywords by the canonical names a
// version gives them. The verification compares through this interface; an
// adapter implements it (source_v1/comparison_rules.h) and the commands that
// wire a run hand it over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace model {

class ComparisonRules {
 public:
  virtual ~ComparisonRules() = default;

  // Equal texts, or both parse as iCalendar data with equal component trees.
  virtual bool icalendar_texts_equal(std::string_view a, std::string_view b) const = 0;

  // Both parse as cards with the same entries, or the source card written
  // again in its own vCard version has the target's entries; when either
  // text is no card, the texts are compared byte for byte.
  virtual bool vcard_texts_equal(std::string_view source, std::string_view target) const = 0;

  // The canonical name of an e-mail keyword (system keywords by their "$"
  // name whatever their case, other keywords lower-cased); none for the
  // keywords a comparison leaves out (the attachment flags the server
  // derives).
  virtual std::optional<std::string> keyword_name(std::string_view keyword) const = 0;
};

}  // namespace model
