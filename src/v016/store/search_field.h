// The vocabulary of the full-text search index: the fields a document is
// indexed under, the operators and values of conditions on them, and the
// filters built from those conditions. The SQL search tables name one column
// per field (column_name); the search services show a filter they cannot
// apply by its diagnostic form.
//
// SearchField := kind: u8, sub-field: u8 (0 for the kinds without one)
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "generic/nlp/language.h"
#include "generic/trc/diag.h"

namespace v016::store {

enum class EmailSearchField : uint8_t {
  From, To, Cc, Bcc, Subject, Body, Attachment, ReceivedAt, SentAt, Size, HasAttachment, Headers,
};
enum class CalendarSearchField : uint8_t { Title, Description, Location, Owner, Attendee, Start, Uid };
enum class ContactSearchField : uint8_t {
  Member, Kind, Name, Nickname, Organization, Email, Phone, OnlineService, Address, Note, Uid,
};
enum class FileSearchField : uint8_t { Name, Content };
enum class TracingSearchField : uint8_t { EventType, QueueId, Keywords };

class SearchField {
 public:
  enum class Kind : uint8_t { AccountId, DocumentId, Id, Email, Calendar, Contact, File, Tracing };

  static constexpr SearchField account_id() { return SearchField(Kind::AccountId, 0); }
  static constexpr SearchField document_id() { return SearchField(Kind::DocumentId, 0); }
  static constexpr SearchField id() { return SearchField(Kind::Id, 0); }
  static constexpr SearchField email(EmailSearchField f) { return SearchField(Kind::Email, uint8_t(f)); }
  static constexpr SearchField calendar(CalendarSearchField f) { return SearchField(Kind::Calendar, uint8_t(f)); }
  static constexpr SearchField contact(ContactSearchField f) { return SearchField(Kind::Contact, uint8_t(f)); }
  static constexpr SearchField file(FileSearchField f) { return SearchField(Kind::File, uint8_t(f)); }
  static constexpr SearchField tracing(TracingSearchField f) { return SearchField(Kind::Tracing, uint8_t(f)); }

  Kind kind() const { return kind_; }
  uint8_t sub_field() const { return sub_; }

  // The column of this field in the SQL search tables. Unique only within
  // one table: File(Content) and Email(Body) are both "body".
  static std::string_view column_name(SearchField field);

  // AccountId, Email(Subject), Tracing(QueueId), ...
  void diag(generic::trc::DiagWriter& w) const;

  friend bool operator==(const SearchField&, const SearchField&) = default;

 private:
  constexpr SearchField(Kind kind, uint8_t sub) : kind_(kind), sub_(sub) {}
  Kind kind_;
  uint8_t sub_;
};

enum class SearchOperator : uint8_t { LowerThan, LowerEqualThan, GreaterThan, GreaterEqualThan, Equal, Contains };

std::string_view search_operator_name(SearchOperator op);

// An ordered list of (key, value) texts.
struct VecMap {
  std::vector<std::pair<std::string, std::string>> inner;
  friend bool operator==(const VecMap&, const VecMap&) = default;
};

struct SearchText {
  generic::nlp::Language language;
  std::string value;
  friend bool operator==(const SearchText&, const SearchText&) = default;
};

// Text, KeyValues, Int, Uint, Boolean, in this order.
using SearchValue = std::variant<SearchText, VecMap, int64_t, uint64_t, bool>;

void diag(generic::trc::DiagWriter& w, const SearchValue& value);

struct SearchCondition {
  SearchField field;
  SearchOperator op;
  SearchValue value;
};

class SearchFilter {
 public:
  enum class Marker : uint8_t { And, Or, Not, End };

  static SearchFilter condition(SearchField field, SearchOperator op, SearchValue value) {
    return SearchFilter(SearchCondition{field, op, std::move(value)});
  }
  static SearchFilter document_set(std::set<uint32_t> ids) { return SearchFilter(std::move(ids)); }
  static SearchFilter marker(Marker m) { return SearchFilter(m); }

  // Operator { field: ..., op: ..., value: ... }, DocumentSet(...), And, ...
  // A document set shows its ids as a list, or as a summary record with the
  // count and the lowest and highest id when it holds more than 16.
  void diag(generic::trc::DiagWriter& w) const;

 private:
  using Rep = std::variant<SearchCondition, std::set<uint32_t>, Marker>;
  explicit SearchFilter(Rep rep) : rep_(std::move(rep)) {}
  Rep rep_;
};

// "Unsupported unindex filter " followed by the filter's diagnostic form.
std::string unsupported_unindex_filter(const SearchFilter& filter);

}  // namespace v016::store
