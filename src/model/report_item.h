// What a source, target or orchestrator step found worth reporting about one
// object: a dropped, changed, truncated, clamped, skipped, failed or
// mismatching object. Steps hand report items to the run context, which turns
// each into a row of the state database's report table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "model/blob.h"
#include "model/collection.h"
#include "model/explanation.h"
#include "model/report_category.h"
#include "model/severity.h"

namespace model {

// What a report item is about.
struct ReportObject {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  // A document of an account collection.
  struct Document {
    Collection collection = Collection::Email;
    uint32_t id = 0;
    friend bool operator==(const Document&, const Document&) = default;
  };
  // A settings object (kind name and id; no id for a singleton) or a named
  // global data record.
  struct Named {
    std::string name;
    std::optional<uint64_t> id;
    friend bool operator==(const Named&, const Named&) = default;
  };
  struct Blob {
    BlobHash hash{};
    friend bool operator==(const Blob&, const Blob&) = default;
  };

  std::variant<None, Document, Named, Blob> value;

  static ReportObject none() { return {None{}}; }
  static ReportObject document(Collection c, uint32_t id) { return {Document{c, id}}; }
  static ReportObject named(std::string name, std::optional<uint64_t> id) { return {Named{std::move(name), id}}; }
  static ReportObject blob(const BlobHash& hash) { return {Blob{hash}}; }

  const Document* as_document() const { return std::get_if<Document>(&value); }
  const Named* as_named() const { return std::get_if<Named>(&value); }

  friend bool operator==(const ReportObject&, const ReportObject&) = default;
};

struct ReportItem {
  std::string message;
  // The part of the object that explains a later verification difference.
  std::optional<Explanation> explanation;
  ReportObject object = ReportObject::none();
  ReportCategory category = ReportCategory::Skipped;
  Severity severity = Severity::Info;
  // Steers the settings copy (0, 1 or 2); never stored.
  uint8_t disposition = 0;

  friend bool operator==(const ReportItem&, const ReportItem&) = default;
};

}  // namespace model
