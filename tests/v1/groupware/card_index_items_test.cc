// Contact card index items built from a card's content: the first e-mail
// address, the text fingerprint, and the agreement of the in-memory and the
// stored builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/groupware/card_fingerprint.h"
#include "v1/groupware/card_index_items.h"
#include "v1/groupware/index_items.h"
#include "v1/types/archived_string.h"

namespace v1::groupware {
namespace {

using namespace v1::quillet;
namespace st = v1::common::storage;
using platform::codec::put_fixed_le;

VCardEntry email_card_entry(std::string_view property, std::vector<VCardValue> values) {
  auto name = VCardProperty::find(property).value_or(VCardProperty{VCardProperty::kOther, std::string(property)});
  return VCardEntry{std::nullopt, std::move(name), {}, std::move(values)};
}
VCardValue email_card_text(std::string t) { return VCardValue{VCardText{std::move(t)}}; }
VCardValue email_card_parts(std::vector<std::string> parts) { return VCardValue{VCardComponent{std::move(parts)}}; }

st::IndexValue address_value(std::string_view a) { return st::IndexValue::bytes(Bytes(a.begin(), a.end())); }

// Lays a card out as the store keeps it (the entry list as the root):
//   entry (34) := group:opt<text> kind:u8 name:text params:list values:list
//   value (19) := tag:u8 payload (0 text, 1 integer, 6 sex, 7 gender,
//                 8 kind, 9 list<text>)
// Data a field refers to comes before the field.
class StoredCardLayout {
 public:
  static Bytes lay(const VCard& card) {
    StoredCardLayout l;
    struct Placed {
      std::size_t name_text = 0;
      std::size_t values = 0;
    };
    std::vector<Placed> placed;
    for (const VCardEntry& e : card.entries) {
      Placed p;
      if (e.name.is_other()) p.name_text = l.lay_text_bytes(e.name.other);
      p.values = l.lay_values(e.values);
      placed.push_back(p);
    }
    const std::size_t entries = l.out_.size();
    for (std::size_t i = 0; i < card.entries.size(); ++i) {
      const VCardEntry& e = card.entries[i];
      const std::size_t at = l.out_.size();
      l.out_.insert(l.out_.end(), 9, 0);  // no group
      l.out_.push_back(e.name.is_other() ? 0 : static_cast<uint8_t>(e.name.id + 1));
      if (e.name.is_other()) {
        l.text_field(e.name.other, placed[i].name_text);
      } else {
        l.out_.insert(l.out_.end(), 8, 0);
      }
      l.list_field(at, 0);  // no parameters
      l.list_field(placed[i].values, e.values.size());
    }
    l.list_field(entries, card.entries.size());
    return std::move(l.out_);
  }

 private:
  std::size_t lay_text_bytes(std::string_view t) {
    const std::size_t at = out_.size();
    if (t.size() > 8) out_.insert(out_.end(), t.begin(), t.end());
    return at;
  }
  void text_field(std::string_view t, std::size_t text_pos) {
    EXPECT_TRUE(types::put_archived_string(out_, t, out_.size(), text_pos).has_value());
  }
  void list_field(std::size_t first, std::size_t count) {
    put_fixed_le(out_, static_cast<int32_t>(static_cast<int64_t>(first) - static_cast<int64_t>(out_.size())));
    put_fixed_le(out_, static_cast<uint32_t>(count));
  }
  // The values' own data, then the value array; gives the array's place.
  std::size_t lay_values(const std::vector<VCardValue>& values) {
    std::vector<std::size_t> data(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (const auto* t = std::get_if<VCardText>(&values[k].value)) data[k] = lay_text_bytes(t->text);
      if (const auto* c = std::get_if<VCardComponent>(&values[k].value)) {
        std::vector<std::size_t> texts;
        for (const std::string& part : c->texts) texts.push_back(lay_text_bytes(part));
        data[k] = out_.size();
        for (std::size_t j = 0; j < c->texts.size(); ++j) text_field(c->texts[j], texts[j]);
      }
    }
    const std::size_t array = out_.size();
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::size_t at = out_.size();
      const auto& v = values[k].value;
      out_.push_back(static_cast<uint8_t>(v.index()));
      if (const auto* t = std::get_if<VCardText>(&v)) text_field(t->text, data[k]);
      if (const auto* s = std::get_if<VCardSex>(&v)) out_.push_back(static_cast<uint8_t>(*s));
      if (const auto* g = std::get_if<VCardGramGender>(&v)) out_.push_back(static_cast<uint8_t>(*g));
      if (const auto* kind = std::get_if<VCardKind>(&v)) out_.push_back(static_cast<uint8_t>(*kind));
      if (const auto* c = std::get_if<VCardComponent>(&v)) list_field(data[k], c->texts.size());
      out_.resize(at + kStoredCardValueSize, 0);
    }
    return array;
  }

  Bytes out_;
};

store::ArchivedRef stored_card_of(const VCard& card) {
  store::Archive a;
  a.payload = StoredCardLayout::lay(card);
  a.form = 2;  // validated whole when read
  auto ref = contact::storage::read_archived(std::move(a));
  EXPECT_TRUE(ref.has_value());
  return ref ? std::move(*ref) : store::ArchivedRef{};
}

TEST(V1CardIndexItems, FirstAddressFromEitherBuild) {
  struct Case {
    const char* what;
    VCard card;
    std::optional<std::string> address;
  } cases[] = {
      {"no EMAIL entry", VCard{{email_card_entry("FN", {email_card_text("Ann")})}}, std::nullopt},
      {"an EMAIL text without an at sign", VCard{{email_card_entry("EMAIL", {email_card_text("ann")})}},
       std::nullopt},
      {"upper case first address, then a second one",
       VCard{{email_card_entry("EMAIL", {email_card_text("Ann.Lee@Example.ORG"), email_card_text("b@example.org")})}},
       "ann.lee@example.org"},
      {"a rejected entry, then a later EMAIL entry",
       VCard{{email_card_entry("EMAIL", {email_card_text("ann@host.invalid")}),
              email_card_entry("NOTE", {email_card_text("note@example.org")}),
              email_card_entry("EMAIL", {email_card_text("carol@example.org")})}},
       "carol@example.org"},
      {"a list of texts by its first text",
       VCard{{email_card_entry("EMAIL", {email_card_parts({"Dave@Example.org", "x@example.org"})})}},
       "dave@example.org"},
      {"a list whose first text is empty gives nothing",
       VCard{{email_card_entry("EMAIL", {email_card_parts({"", "x@example.org"})})}}, std::nullopt},
      {"values other than text are skipped",
       VCard{{email_card_entry("EMAIL", {VCardValue{int64_t{7}}, VCardValue{VCardSex::F},
                                         email_card_text(" erin@example.org ")})}},
       "erin@example.org"},
      {"an address in another property does not count",
       VCard{{email_card_entry("X-EMAIL", {email_card_text("x@example.org")}),
              email_card_entry("URL", {email_card_text("u@example.org")})}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(card_first_email(c.card), c.address) << c.what;
    const store::ArchivedRef stored = stored_card_of(c.card);
    EXPECT_EQ(stored_card_first_email(stored), c.address) << c.what;
    EXPECT_EQ(stored_card_index_items(40, stored), card_index_items(40, c.card)) << c.what;
  }
}

TEST(V1CardIndexItems, ItemsOfACard) {
  const VCard card{{email_card_entry("FN", {email_card_text("Ann")}),
                    email_card_entry("EMAIL", {email_card_text("Ann@Example.ORG")}),
                    email_card_entry("N", {email_card_parts({"Doe", "Jane", ""})}),
                    email_card_entry("KIND", {VCardValue{VCardKind::Individual}}),
                    email_card_entry("BDAY", {email_card_text("19700101")})}};
  const uint64_t fingerprint = platform::hash::xxh3_64("Ann") ^ platform::hash::xxh3_64("Ann@Example.ORG") ^
                               platform::hash::xxh3_64("Doe") ^ platform::hash::xxh3_64("Jane") ^
                               platform::hash::xxh3_64("") ^ platform::hash::xxh3_64("INDIVIDUAL");
  const std::vector<IndexItem> expected = {
      st::item::Index{1, address_value("ann@example.org")},
      st::item::SearchIndex{2, fingerprint},
      st::item::Quota{1234},
      st::item::LogItem{3, std::nullopt},
  };
  EXPECT_EQ(card_index_items(1234, card), expected);
  EXPECT_EQ(stored_card_index_items(1234, stored_card_of(card)), expected);

  // An empty card: four items, the first indexing nothing, fingerprint 0;
  // the same as the list of a card known by its size alone.
  EXPECT_EQ(card_index_items(0, VCard{}), contact_card_index_items(0));
  EXPECT_EQ(stored_card_index_items(0, stored_card_of(VCard{})), contact_card_index_items(0));
}

TEST(V1CardIndexItems, EmailValuesStepThroughAnEntry) {
  const std::vector<VCardValue> values = {email_card_text("not an address"), email_card_text("A@Example.org"),
                                          VCardValue{VCardKind::Group}, email_card_parts({"B@example.org"}),
                                          email_card_text("c@host.invalid")};
  const auto expect_steps = [](CardEmailValues v) {
    EXPECT_EQ(v.next(), "a@example.org");
    EXPECT_EQ(v.next(), "b@example.org");
    EXPECT_EQ(v.next(), std::nullopt);
    EXPECT_EQ(v.next(), std::nullopt);
  };
  expect_steps(CardEmailValues(values));
  const store::ArchivedRef stored = stored_card_of(VCard{{email_card_entry("EMAIL", values)}});
  // Follow the root to the one entry, and its values field (at 26) to the
  // value array.
  const ByteView payload(stored.archive.payload);
  const auto follow = [&](std::size_t field) {
    const auto rel = static_cast<int32_t>(platform::codec::decode_fixed_le<uint32_t>(payload.data() + field));
    return static_cast<std::size_t>(static_cast<int64_t>(field) + rel);
  };
  const std::size_t first = follow(follow(stored.root_offset) + 26);
  expect_steps(CardEmailValues(payload, first, values.size()));
}

}  // namespace
}  // namespace v1::groupware
