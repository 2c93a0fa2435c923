// One field of a version 1 search document: a family and, in the families
// Email, Calendar, Contact and Tracing, a variant of that family's own
// enumeration. Families and variants are numbered from 0 in declared order.
// Every field has a short attribute name, the same in every search back end
// ("subj", not "subject").
#pragma once

#include <cstdint>
#include <string_view>

namespace v1::store::search {

enum class EmailSearchField : uint8_t { From, To, Cc, Bcc, Subject, Body, Attachment, Headers };
enum class CalendarSearchField : uint8_t { Title, Description, Location, Owner, Attendee };
enum class ContactSearchField : uint8_t {
  Member, Kind, Name, Nickname, Organization, Email, Phone, OnlineService, Address, Note,
};
enum class TracingSearchField : uint8_t { EventType, QueueId, Keywords };

class SearchField {
 public:
  enum class Family : uint8_t { AccountId, DocumentId, Id, Email, Calendar, Contact, File, Tracing };

  static constexpr SearchField account_id() { return SearchField(Family::AccountId, 0); }
  static constexpr SearchField document_id() { return SearchField(Family::DocumentId, 0); }
  static constexpr SearchField id() { return SearchField(Family::Id, 0); }
  static constexpr SearchField email(EmailSearchField f) { return SearchField(Family::Email, uint8_t(f)); }
  static constexpr SearchField calendar(CalendarSearchField f) { return SearchField(Family::Calendar, uint8_t(f)); }
  static constexpr SearchField contact(ContactSearchField f) { return SearchField(Family::Contact, uint8_t(f)); }
  static constexpr SearchField file() { return SearchField(Family::File, 0); }
  static constexpr SearchField tracing(TracingSearchField f) { return SearchField(Family::Tracing, uint8_t(f)); }

  constexpr Family family() const { return family_; }
  // The variant number within the family (0 for the families without one).
  constexpr uint8_t variant() const { return variant_; }

  // The attribute name: "acc_id", "doc_id", "id", "from" ... "keywords".
  std::string_view name() const;

  friend constexpr bool operator==(SearchField, SearchField) = default;

 private:
  constexpr SearchField(Family family, uint8_t variant) : family_(family), variant_(variant) {}
  Family family_;
  uint8_t variant_;
};

}  // namespace v1::store::search
