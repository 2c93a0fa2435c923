#include "v1/store/search/search_field.h"

#include <array>

namespace v1::store::search {
namespace {

constexpr std::array<std::string_view, 8> kEmail = {"from", "to", "cc", "bcc", "subj", "body", "attach", "headers"};
constexpr std::array<std::string_view, 5> kCalendar = {"title", "desc", "loc", "owner", "attendee"};
constexpr std::array<std::string_view, 10> kContact = {"member", "kind",  "name",   "nick", "org",
                                                       "email",  "phone", "online", "addr", "note"};
constexpr std::array<std::string_view, 3> kTracing = {"ev_type", "queue_id", "keywords"};

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& names, uint8_t variant) {
  return variant < N ? names[variant] : std::string_view();
}

}  // namespace

std::string_view SearchField::name() const {
  switch (family_) {
    case Family::AccountId: return "acc_id";
    case Family::DocumentId: return "doc_id";
    case Family::Id: return "id";
    case Family::Email: return pick(kEmail, variant_);
    case Family::Calendar: return pick(kCalendar, variant_);
    case Family::Contact: return pick(kContact, variant_);
    case Family::File: return "content";
    case Family::Tracing: return pick(kTracing, variant_);
  }
  return {};
}

}  // namespace v1::store::search
