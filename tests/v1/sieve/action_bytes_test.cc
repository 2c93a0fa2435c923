// Compiled bytes of the action and editing instructions, written out field by
// field from the program layout: code, value records, string pool, and the
// header-name and pattern tables where a command fills them.
#include <gtest/gtest.h>

#include "v1/sieve/action_command_driver.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"
#include "v1/sieve/emitter.h"

namespace v1::sieve {
namespace {

using CK = CapabilityKind;

// Little-endian byte strings, field by field.
struct ActionBytes {
  std::vector<std::uint8_t> b;
  ActionBytes& u8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  ActionBytes& le(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  ActionBytes& u16(std::uint16_t v) { return le(v, 2); }
  ActionBytes& u32(std::uint32_t v) { return le(v, 4); }
  ActionBytes& u64(std::uint64_t v) { return le(v, 8); }
  ActionBytes& text(std::string_view t) {
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
  ActionBytes& rec(std::uint8_t tag, std::uint8_t aux, std::uint16_t half, std::uint32_t word, std::uint64_t l) {
    return u8(tag).u8(aux).u16(half).u32(word).u64(l);
  }
  ActionBytes& absent() { return rec(0, 0, 0, 0, 0); }
  ActionBytes& str(std::uint32_t offset, std::uint64_t length) { return rec(1, 0, 0, offset, length); }
  ActionBytes& run(std::uint32_t first, std::uint32_t count) { return u32(first).u32(count); }
  ActionBytes& zeros(std::size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  ActionBytes& bytes(const ActionBytes& other) {
    b.insert(b.end(), other.b.begin(), other.b.end());
    return *this;
  }
};

// Parses `script`, a sequence of action commands each ended by ";", and
// emits the instructions.
Sieve compile_action_script(std::string_view script, std::initializer_list<CK> capabilities) {
  Compiler compiler = Compiler::create();
  CompilerState state(compiler, script);
  for (CK c : capabilities) state.block.capabilities.insert(Capability(c));
  while (true) {
    auto word = state.tokenizer.next_token();
    EXPECT_TRUE(word) << script;
    if (!word || !*word) break;
    state.command_token = **word;
    state.seen_arguments = {};
    auto parsed = test_support::dispatch_action_word(state, (**word).token.word);
    EXPECT_TRUE(parsed) << script << ": " << (parsed ? "" : parsed.error().to_string());
    if (!parsed) break;
    EXPECT_TRUE(state.expect_token(Token::punctuation(TokenKind::Semicolon))) << script;
  }
  return emit_program(state.instructions, state.strings.texts(), 0, 0);
}

struct ActionBytesCase {
  std::string name;
  std::string script;
  std::initializer_list<CK> capabilities;
  ActionBytes code;
  ActionBytes values;
  std::string strings;
  ActionBytes header_names;
  ActionBytes patterns;
};

TEST(ActionBytes, Instructions) {
  const ActionBytesCase cases[] = {
      {"same folder twice: one pool text",
       "fileinto :copy \"a\"; fileinto \"a\";", {CK::FileInto, CK::Copy},
       ActionBytes()
           .u8(0x02).u8(1).u8(0).str(0, 1).run(0, 0).absent().absent()
           .u8(0x02).u8(0).u8(0).str(0, 1).run(0, 0).absent().absent(),
       {}, "a", {}, {}},
      {"fileinto with flags, mailbox id and special-use flag",
       "fileinto :flags [\"f1\", \"f2\"] :mailboxid \"m\" :specialuse \"s\" :create \"box\";",
       {CK::FileInto, CK::Imap4Flags, CK::MailboxId, CK::SpecialUse, CK::Mailbox},
       ActionBytes().u8(0x02).u8(0).u8(1).str(0, 3).run(0, 2).str(7, 1).str(8, 1),
       ActionBytes().str(3, 2).str(5, 2), "boxf1f2ms", {}, {}},
      {"redirect with notify items, ret and a mode without a time",
       "redirect :notify \"success,delay\" :ret \"hdrs\" :bymode \"return\" :bytrace \"a\";",
       {CK::RedirectDsn, CK::RedirectDeliverBy},
       ActionBytes().u8(0x03).u8(0).u8(0).str(0, 1).u8(1).run(0, 2).u8(1).u8(2).u8(2).u8(0).u64(0).absent(),
       ActionBytes().rec(33, 0, 0, 0, 0).rec(33, 2, 0, 0, 0), "a", {}, {}},
      {"redirect with a relative time",
       "redirect :copy :bytimerelative 30 :bymode \"notify\" :bytrace :notify \"never\" \"a\";",
       {CK::RedirectDsn, CK::RedirectDeliverBy, CK::Copy},
       ActionBytes().u8(0x03).u8(1).u8(0).str(0, 1).u8(0).run(0, 0).u8(2).u8(0).u8(0).u8(1).u64(30).absent(),
       {}, "a", {}, {}},
      {"redirect with an absolute time",
       "redirect :bytimeabsolute \"t\" \"a\";", {CK::RedirectDeliverBy},
       ActionBytes().u8(0x03).u8(0).u8(0).str(0, 1).u8(2).run(0, 0).u8(2).u8(1).u8(2).u8(0).u64(0).str(1, 1),
       {}, "at", {}, {}},
      {"notify with an fcc",
       "notify :fcc \"S\" :create \"mailto:a@b.c\";", {CK::Enotify, CK::Fcc, CK::Mailbox},
       ActionBytes()
           .u8(0x31).absent().absent().run(0, 0).absent()
           .u8(1).str(0, 1).absent().u8(1).run(0, 0).absent()
           .str(1, 12),
       {}, "Smailto:a@b.c", {}, {}},
      {"notify without an fcc",
       "notify :importance \"1\" :message \"m\" :options \"o\" \"tel:1\";", {CK::Enotify},
       ActionBytes().u8(0x31).absent().rec(2, 0, 0, 0, 1).run(0, 1).str(1, 1).zeros(58).str(2, 5),
       ActionBytes().str(0, 1), "omtel:1", {}, {}},
      {"flag actions: no variable, then a local",
       "addflag \"a\"; setflag \"v\" \"a\";", {CK::Imap4Flags},
       ActionBytes().u8(0x35).u8(1).rec(34, 0, 0, 0, 0).run(0, 1).u8(0x35).u8(0).rec(4, 0, 0, 0, 0).run(1, 1),
       ActionBytes().str(0, 1).str(0, 1), "a", {}, {}},
      {"ereject and error", "ereject \"no\"; error \"e\";", {CK::Ereject, CK::Ihave},
       ActionBytes().u8(0x32).u8(1).str(0, 2).u8(0x34).str(2, 1), {}, "noe", {}, {}},
      {"addheader by text and by known number",
       "addheader :last \"X-A\" \"v\"; addheader \"from\" \"w\";", {CK::EditHeader},
       ActionBytes().u8(0x2D).u8(1).rec(14, 0, 0, 0, 0).str(3, 1).u8(0x2D).u8(0).rec(14, 0, 1, 0, 0).str(4, 1),
       {}, "X-Avw", ActionBytes().u32(2).u8(0xFF).u32(0).u32(3).u8(1), {}},
      {"deleteheader with an index from the last and a wildcard key",
       "deleteheader :index 2 :last :matches \"X-Foo\" \"*abc*\";", {CK::EditHeader},
       ActionBytes().u8(0x2E).u8(1).u32(0xFFFFFFFE).u8(2).u8(2).u64(0).rec(14, 0, 0, 0, 0).run(0, 1).u8(0),
       ActionBytes().rec(13, 0, 0, 5, 5), "X-Foo*abc*abc", ActionBytes().u32(1).u8(0xFF).u32(0).u32(5),
       ActionBytes().u32(1).u32(8).u8(1).u8(1).u8(4).u32(10).u32(3).u32(5)
           .u32(0x80000001).u32(0x61).u32(0x62).u32(0x63).u32(0x80000001)},
      {"deleteheader with a relational match and an octet comparator",
       "deleteheader :mime :anychild :comparator \"i;octet\" :value \"ne\" \"X\" [\"1\", \"b\"];",
       {CK::EditHeader, CK::Mime, CK::Relational},
       ActionBytes().u8(0x2E).u8(0).u32(0).u8(1).u8(4).u64(5).rec(14, 0, 0, 0, 0).run(0, 2).u8(1),
       ActionBytes().rec(2, 0, 0, 0, 1).str(1, 1), "Xb", ActionBytes().u32(1).u8(0xFF).u32(0).u32(1), {}},
      {"replace, enclose and convert",
       "replace :subject \"s\" \"body\"; enclose :headers [\"h1\", \"h2\"] \"b\"; convert \"a\" \"b\" \"c\";",
       {CK::Replace, CK::Enclose, CK::Convert},
       ActionBytes()
           .u8(0x2A).str(0, 1).absent().str(1, 4).u8(0)
           .u8(0x2B).absent().run(0, 2).str(9, 1)
           .u8(0x11).str(10, 1).str(9, 1).run(2, 1).u8(0),
       ActionBytes().str(5, 2).str(7, 2).str(11, 1), "sbodyh1h2bac", {}, {}},
      {"extracttext: modifiers with a replace pair, first, variable",
       "extracttext :replace \"a\" \"b\" :first 3 :lower \"v\";", {CK::ExtractText},
       ActionBytes().u8(0x2C).run(0, 4).u8(1).u32(3).rec(4, 0, 0, 0, 0),
       ActionBytes().rec(30, 0, 0, 0, 0).rec(30, 8, 0, 0, 0).str(0, 1).str(1, 1), "ab", {}, {}},
  };
  for (const ActionBytesCase& c : cases) {
    Sieve p = compile_action_script(c.script, c.capabilities);
    EXPECT_EQ(p.code, c.code.b) << c.name;
    EXPECT_EQ(p.values, c.values.b) << c.name;
    EXPECT_EQ(std::string(p.strings.begin(), p.strings.end()), c.strings) << c.name;
    EXPECT_EQ(p.header_name_table, c.header_names.b) << c.name;
    EXPECT_EQ(p.pattern_table, c.patterns.b) << c.name;
  }
}

TEST(ActionBytes, VacationBlobJumpsPastTheReply) {
  Sieve p = compile_action_script("vacation :days 7 :fcc \"Sent\" :flags \"x\" \"r\";", {CK::Vacation, CK::Fcc, CK::Imap4Flags});
  ActionBytes code;
  code.u8(0x23).run(0, 0).u8(0).u64(7).absent().str(0, 1);  // 50 bytes
  code.u8(0x25).u32(163);                                     // to the end of the code
  code.u8(0x33).absent().absent().u8(0);
  code.u8(1).str(1, 4).absent().u8(0).run(0, 1).absent();  // the fcc operand
  code.str(0, 1);
  ASSERT_EQ(code.b.size(), 163u);
  ActionBytes blob;
  blob.text("SIEV").u16(1).u16(0).u16(0).u16(0).u32(163).u32(16).u32(6).u32(0).u32(0).u32(0).u32(0);
  blob.bytes(code).str(5, 1).text("rSentx");
  EXPECT_EQ(to_blob(p), blob.b);

  // A handle, addresses and a seconds period.
  Sieve q = compile_action_script("vacation :seconds 60 :handle \"h\" :addresses \"me\" \"r\";",
                                  {CK::Vacation, CK::VacationSeconds});
  ActionBytes test;
  test.u8(0x23).run(0, 1).u8(1).u64(60).str(2, 1).str(3, 1);
  ASSERT_GE(q.code.size(), test.b.size());
  EXPECT_EQ(std::vector<std::uint8_t>(q.code.begin(), q.code.begin() + static_cast<long>(test.b.size())), test.b);
  EXPECT_EQ(q.values, ActionBytes().str(0, 2).b);
  EXPECT_EQ(std::string(q.strings.begin(), q.strings.end()), "mehr");
}

}  // namespace
}  // namespace v1::sieve
