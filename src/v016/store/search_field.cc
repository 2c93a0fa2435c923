#include "v016/store/search_field.h"

#include <array>

namespace v016::store {

namespace {

struct SubField {
  std::string_view name;
  std::string_view column;
};

constexpr std::array<SubField, 12> kEmail = {{{"From", "fadr"},
                                              {"To", "tadr"},
                                              {"Cc", "cc"},
                                              {"Bcc", "bcc"},
                                              {"Subject", "subj"},
                                              {"Body", "body"},
                                              {"Attachment", "atta"},
                                              {"ReceivedAt", "rcvd"},
                                              {"SentAt", "sent"},
                                              {"Size", "size"},
                                              {"HasAttachment", "hatt"},
                                              {"Headers", "hdrs"}}};
constexpr std::array<SubField, 7> kCalendar = {{{"Title", "titl"},
                                                {"Description", "dscd"},
                                                {"Location", "locn"},
                                                {"Owner", "ownr"},
                                                {"Attendee", "atnd"},
                                                {"Start", "strt"},
                                                {"Uid", "uid"}}};
constexpr std::array<SubField, 11> kContact = {{{"Member", "mmbr"},
                                                {"Kind", "kind"},
                                                {"Name", "name"},
                                                {"Nickname", "nick"},
                                                {"Organization", "orgn"},
                                                {"Email", "eml"},
                                                {"Phone", "phon"},
                                                {"OnlineService", "olsv"},
                                                {"Address", "addr"},
                                                {"Note", "note"},
                                                {"Uid", "uid"}}};
constexpr std::array<SubField, 2> kFile = {{{"Name", "name"}, {"Content", "body"}}};
constexpr std::array<SubField, 3> kTracing = {{{"EventType", "etyp"}, {"QueueId", "qid"}, {"Keywords", "kwds"}}};

// The sub-field row of a field with one; the constructors only make valid
// sub-field numbers.
const SubField& sub_field_row(SearchField f) {
  switch (f.kind()) {
    case SearchField::Kind::Email: return kEmail[f.sub_field()];
    case SearchField::Kind::Calendar: return kCalendar[f.sub_field()];
    case SearchField::Kind::Contact: return kContact[f.sub_field()];
    case SearchField::Kind::File: return kFile[f.sub_field()];
    default: return kTracing[f.sub_field()];
  }
}

std::string_view kind_name(SearchField::Kind kind) {
  switch (kind) {
    case SearchField::Kind::AccountId: return "AccountId";
    case SearchField::Kind::DocumentId: return "DocumentId";
    case SearchField::Kind::Id: return "Id";
    case SearchField::Kind::Email: return "Email";
    case SearchField::Kind::Calendar: return "Calendar";
    case SearchField::Kind::Contact: return "Contact";
    case SearchField::Kind::File: return "File";
    case SearchField::Kind::Tracing: return "Tracing";
  }
  return "";
}

// Sets larger than this show a summary instead of every id.
constexpr std::size_t kListedIds = 16;

}  // namespace

std::string_view SearchField::column_name(SearchField field) {
  switch (field.kind()) {
    case Kind::AccountId: return "accid";
    case Kind::DocumentId: return "docid";
    case Kind::Id: return "id";
    default: return sub_field_row(field).column;
  }
}

void SearchField::diag(generic::trc::DiagWriter& w) const {
  switch (kind_) {
    case Kind::AccountId:
    case Kind::DocumentId:
    case Kind::Id:
      w.word(kind_name(kind_));
      return;
    default:
      w.open_tuple(kind_name(kind_)).item().word(sub_field_row(*this).name).close();
  }
}

std::string_view search_operator_name(SearchOperator op) {
  switch (op) {
    case SearchOperator::LowerThan: return "LowerThan";
    case SearchOperator::LowerEqualThan: return "LowerEqualThan";
    case SearchOperator::GreaterThan: return "GreaterThan";
    case SearchOperator::GreaterEqualThan: return "GreaterEqualThan";
    case SearchOperator::Equal: return "Equal";
    case SearchOperator::Contains: return "Contains";
  }
  return "";
}

void diag(generic::trc::DiagWriter& w, const SearchValue& value) {
  struct Visit {
    generic::trc::DiagWriter& w;
    void operator()(const SearchText& t) {
      w.open_record("Text").field("language").word(t.language.name()).field("value").text(t.value).close();
    }
    void operator()(const VecMap& m) {
      w.open_tuple("KeyValues").item().open_record("VecMap").field("inner").open_list();
      for (const auto& [k, v] : m.inner) w.item().open_tuple("").item().text(k).item().text(v).close();
      w.close().close().close();
    }
    void operator()(int64_t v) { w.open_tuple("Int").item().sint(v).close(); }
    void operator()(uint64_t v) { w.open_tuple("Uint").item().uint(v).close(); }
    void operator()(bool v) { w.open_tuple("Boolean").item().boolean(v).close(); }
  };
  std::visit(Visit{w}, value);
}

void SearchFilter::diag(generic::trc::DiagWriter& w) const {
  struct Visit {
    generic::trc::DiagWriter& w;
    void operator()(const SearchCondition& c) {
      w.open_record("Operator").field("field");
      c.field.diag(w);
      w.field("op").word(search_operator_name(c.op)).field("value");
      store::diag(w, c.value);
      w.close();
    }
    void operator()(const std::set<uint32_t>& ids) {
      w.open_tuple("DocumentSet").item();
      if (ids.size() <= kListedIds) {
        w.open_list();
        for (uint32_t id : ids) w.item().uint(id);
        w.close();
      } else {
        w.open_record("DocumentSet")
            .field("len").uint(ids.size())
            .field("min").uint(*ids.begin())
            .field("max").uint(*ids.rbegin())
            .close();
      }
      w.close();
    }
    void operator()(Marker m) {
      switch (m) {
        case Marker::And: w.word("And"); break;
        case Marker::Or: w.word("Or"); break;
        case Marker::Not: w.word("Not"); break;
        case Marker::End: w.word("End"); break;
      }
    }
  };
  std::visit(Visit{w}, rep_);
}

std::string unsupported_unindex_filter(const SearchFilter& filter) {
  return "Unsupported unindex filter " + generic::trc::diag_string(filter);
}

}  // namespace v016::store
