// The parsers of the delivery actions and of header and MIME editing, driven
// as the command dispatch drives them: the command word is read first, its
// parser reads the arguments, and the frame's ";" comes after.
#include <gtest/gtest.h>

#include <initializer_list>

#include "v1/sieve/action_command_driver.h"
#include "v1/sieve/action_parsing.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

using CK = CapabilityKind;

using test_support::dispatch_action_word;

// Column (from 1) of the `nth` occurrence of `needle` in a one-line script.
std::uint64_t column_of(std::string_view script, std::string_view needle, int nth = 1) {
  std::size_t at = std::string_view::npos;
  for (int i = 0; i < nth; ++i) at = script.find(needle, at == std::string_view::npos ? 0 : at + 1);
  EXPECT_NE(at, std::string_view::npos) << needle;
  return at + 1;
}

CompileError at_column(std::uint64_t column, ErrorType type) { return CompileError::at(1, column, std::move(type)); }
ErrorType undeclared_for_action(CK kind) { return ErrorType::with_capability(ErrorKind::UndeclaredCapability, Capability(kind)); }
ErrorType kind_only(ErrorKind kind) { return ErrorType::of(kind); }

Value pool(std::uint32_t i) { return Value{TextRef{i}}; }

class ActionParsers : public ::testing::Test {
 protected:
  // Runs the command at the start of `script` with `capabilities` declared.
  std::expected<void, CompileError> run(std::string_view script, std::initializer_list<CK> capabilities = {}) {
    state.emplace(compiler, script);
    for (CK c : capabilities) state->block.capabilities.insert(Capability(c));
    auto word = state->tokenizer.next_token();
    EXPECT_TRUE(word && *word && (**word).token.kind == TokenKind::Identifier) << script;
    state->command_token = **word;
    return dispatch_action_word(*state, (**word).token.word);
  }
  // Runs a command that must parse, leaving the frame's ";" next.
  std::vector<Instruction>& ok(std::string_view script, std::initializer_list<CK> capabilities = {}) {
    auto result = run(script, capabilities);
    EXPECT_TRUE(result) << script << ": " << (result ? "" : result.error().to_string());
    auto next = state->tokenizer.next_token();
    EXPECT_TRUE(next && *next && (**next).token.kind == TokenKind::Semicolon) << script;
    return state->instructions;
  }
  template <class T>
  T& only(std::string_view script, std::initializer_list<CK> capabilities = {}) {
    std::vector<Instruction>& list = ok(script, capabilities);
    EXPECT_EQ(list.size(), 1u) << script;
    return std::get<T>(list.back());
  }
  std::string_view text(const Value& v) { return state->strings.at(std::get<TextRef>(v.v).index); }

  Compiler compiler = Compiler::create();
  std::optional<CompilerState> state;
};

TEST_F(ActionParsers, ErrorsCarryKindTextAndPosition) {
  const std::string long_value(1025, 'v');
  const std::string too_long = "addheader \"X\" \"" + long_value + "\";";
  struct Case {
    std::string script;
    std::initializer_list<CK> capabilities;
    CompileError error;
  };
  const std::string dup_copy = "fileinto :copy :copy \"a\";";
  const std::string two_times = "redirect :bytimerelative 5 :bytimeabsolute \"x\" \"a\";";
  const std::string days_seconds = "vacation :days 1 :seconds 2 \"r\";";
  const std::string from_twice = "notify :from \"${global.x}\" :from \"\" \"mailto:a@b.c\";";
  const std::string last_twice = "addheader :last :last \"X\" \"y\";";
  const std::string match_twice = "deleteheader :is :contains \"X\";";
  const std::string mime_twice = "replace :mime :subject \"s\" :mime \"x\";";
  const Case cases[] = {
      {"keep :flags \"a\";", {}, at_column(6, undeclared_for_action(CK::Imap4Flags))},
      {"fileinto \"a\";", {}, at_column(1, undeclared_for_action(CK::FileInto))},
      {dup_copy, {CK::FileInto, CK::Copy}, at_column(column_of(dup_copy, ":copy", 2), kind_only(ErrorKind::DuplicatedParameter))},
      {"fileinto :copy \"a\";", {CK::FileInto}, at_column(10, undeclared_for_action(CK::Copy))},
      {"fileinto :create \"a\";", {CK::FileInto}, at_column(10, undeclared_for_action(CK::Mailbox))},
      {"fileinto :days \"a\";", {CK::FileInto}, at_column(10, ErrorType::unexpected_token("string", ":days"))},
      {"fileinto :flags 5;", {CK::FileInto, CK::Imap4Flags}, at_column(17, ErrorType::unexpected_token("'[' or string", "5"))},
      {"fileinto :copy", {CK::FileInto, CK::Copy}, at_column(14, kind_only(ErrorKind::UnexpectedEOF))},
      {two_times, {CK::RedirectDeliverBy}, at_column(column_of(two_times, ":bytimeabs"), kind_only(ErrorKind::DuplicatedParameter))},
      {"redirect :bymode \"notifyx\" \"a\";", {CK::RedirectDeliverBy},
       at_column(10, ErrorType::unexpected_token("\"notify\" or \"return\"", ":bymode"))},
      {"redirect :ret \"x\" \"a\";", {CK::RedirectDsn}, at_column(10, ErrorType::unexpected_token("\"FULL\" or \"HDRS\"", ":ret"))},
      {"redirect :notify \"bogus\" \"a\";", {CK::RedirectDsn},
       at_column(10, ErrorType::unexpected_token("\"NEVER\" or \"SUCCESS, FAILURE, DELAY, ..\"", ":notify"))},
      {"redirect :notify \" never\" \"a\";", {CK::RedirectDsn},
       at_column(10, ErrorType::unexpected_token("\"NEVER\" or \"SUCCESS, FAILURE, DELAY, ..\"", ":notify"))},
      {"redirect :list \"a\";", {}, at_column(10, undeclared_for_action(CK::ExtLists))},
      {"redirect :bytimerelative \"5\" \"a\";", {CK::RedirectDeliverBy}, at_column(26, ErrorType::unexpected_token("number", "5"))},
      {"vacation \"r\";", {}, at_column(1, undeclared_for_action(CK::Vacation))},
      {days_seconds, {CK::Vacation}, at_column(column_of(days_seconds, ":seconds"), kind_only(ErrorKind::DuplicatedParameter))},
      {"vacation :seconds 2 \"r\";", {CK::Vacation}, at_column(10, undeclared_for_action(CK::VacationSeconds))},
      {"vacation :create \"r\";", {CK::Vacation, CK::Mailbox}, at_column(21, ErrorType::with_text(ErrorKind::MissingTag, ":fcc"))},
      {"vacation :create \"r\"", {CK::Vacation, CK::Mailbox}, at_column(20, kind_only(ErrorKind::UnexpectedEOF))},
      {"vacation :days \"1\" \"r\";", {CK::Vacation}, at_column(16, ErrorType::unexpected_token("number", "1"))},
      {"notify :from \"\" \"mailto:a@b.c\";", {CK::Enotify}, at_column(8, kind_only(ErrorKind::InvalidAddress))},
      {"notify :from \"someone\" \"mailto:a@b.c\";", {CK::Enotify}, at_column(8, kind_only(ErrorKind::InvalidAddress))},
      {from_twice, {CK::Enotify}, at_column(column_of(from_twice, ":from", 2), kind_only(ErrorKind::DuplicatedParameter))},
      {"notify \"sms:123\";", {CK::Enotify}, at_column(8, kind_only(ErrorKind::InvalidURI))},
      {"notify :mailboxid \"x\" \"mailto:a@b.c\";", {CK::Enotify, CK::MailboxId},
       at_column(37, ErrorType::with_text(ErrorKind::MissingTag, ":fcc"))},
      {"notify :create \"sms:1\";", {CK::Enotify, CK::Mailbox}, at_column(16, kind_only(ErrorKind::InvalidURI))},
      {"setflag;", {CK::Imap4Flags}, at_column(8, kind_only(ErrorKind::InvalidArguments))},
      {"setflag \"a\"", {CK::Imap4Flags}, at_column(9, kind_only(ErrorKind::InvalidArguments))},
      {"removeflag \"${global.x}\" \"a\";", {CK::Imap4Flags}, at_column(12, kind_only(ErrorKind::InvalidArguments))},
      {"addflag \"a\" :is;", {CK::Imap4Flags}, at_column(9, kind_only(ErrorKind::InvalidArguments))},
      {"setflag \"a\";", {}, at_column(1, undeclared_for_action(CK::Imap4Flags))},
      {"setflag \"x.y\" \"a\";", {CK::Imap4Flags}, at_column(9, ErrorType::with_text(ErrorKind::InvalidNamespace, "x"))},
      {"reject \"x\";", {}, at_column(1, undeclared_for_action(CK::Reject))},
      {"ereject \"x\";", {CK::Reject}, at_column(1, undeclared_for_action(CK::Ereject))},
      {"reject;", {CK::Reject}, at_column(7, ErrorType::unexpected_token("string", ";"))},
      {"error \"x\";", {}, at_column(1, undeclared_for_action(CK::Ihave))},
      {last_twice, {CK::EditHeader}, at_column(column_of(last_twice, ":last", 2), kind_only(ErrorKind::DuplicatedParameter))},
      {"addheader \"X A\" \"y\";", {CK::EditHeader}, at_column(17, kind_only(ErrorKind::InvalidHeaderName))},
      {"addheader \"\" \"y\";", {CK::EditHeader}, at_column(14, kind_only(ErrorKind::InvalidHeaderName))},
      {"addheader \"a:b\" \"y\";", {CK::EditHeader}, at_column(17, kind_only(ErrorKind::InvalidHeaderName))},
      {too_long, {CK::EditHeader}, at_column(too_long.size(), kind_only(ErrorKind::HeaderTooLong))},
      {too_long.substr(0, too_long.size() - 1), {CK::EditHeader}, at_column(too_long.size() - 1, kind_only(ErrorKind::UnexpectedEOF))},
      {"addheader \"X\" :is;", {CK::EditHeader}, at_column(15, ErrorType::unexpected_token("string", ":is"))},
      {"addheader \"X\" \"y\";", {}, at_column(1, undeclared_for_action(CK::EditHeader))},
      {"deleteheader :index 65535 \"X\";", {CK::EditHeader}, at_column(21, ErrorType::unexpected_token("number lower than 65535", "65535"))},
      {match_twice, {CK::EditHeader}, at_column(column_of(match_twice, ":contains"), kind_only(ErrorKind::DuplicatedParameter))},
      {"deleteheader :count \"gt\" \"X\";", {CK::EditHeader}, at_column(14, undeclared_for_action(CK::Relational))},
      {"deleteheader :value \"GT\" \"X\";", {CK::EditHeader, CK::Relational}, at_column(21, ErrorType::unexpected_token("relational match", "GT"))},
      {"deleteheader :regex \"X\";", {CK::EditHeader}, at_column(14, undeclared_for_action(CK::Regex))},
      {"deleteheader :anychild \"X\" \"v\";", {CK::EditHeader, CK::Mime}, at_column(28, ErrorType::with_text(ErrorKind::MissingTag, ":mime"))},
      {"deleteheader :type \"X\";", {CK::EditHeader}, at_column(14, ErrorType::unexpected_token("string", ":type"))},
      {"deleteheader \"X:\";", {CK::EditHeader}, at_column(18, kind_only(ErrorKind::InvalidHeaderName))},
      {mime_twice, {CK::Replace}, at_column(column_of(mime_twice, ":mime", 2), kind_only(ErrorKind::DuplicatedParameter))},
      {"replace \"x\";", {}, at_column(1, undeclared_for_action(CK::Replace))},
      {"enclose :headers 5 \"b\";", {CK::Enclose}, at_column(18, ErrorType::unexpected_token("'[' or string", "5"))},
      {"extracttext :encodeurl \"x\";", {CK::ExtractText}, at_column(13, kind_only(ErrorKind::ExpectedConstantString))},
      {"extracttext \"${global.a}\";", {CK::ExtractText}, at_column(13, kind_only(ErrorKind::ExpectedConstantString))},
      {"extracttext :first 4294967295 \"x\";", {CK::ExtractText},
       at_column(20, ErrorType::unexpected_token("number lower than 4294967295", "4294967295"))},
      {"extracttext :replace \"a\"", {CK::ExtractText}, at_column(24, kind_only(ErrorKind::UnexpectedEOF))},
      {"convert \"a\" \"b\" :is;", {CK::Convert}, at_column(17, ErrorType::unexpected_token("'[' or string", ":is"))},
      {"convert :from \"a\" \"b\" \"c\";", {CK::Convert}, at_column(9, ErrorType::unexpected_token("string", ":from"))},
  };
  for (const Case& c : cases) {
    auto result = run(c.script, c.capabilities);
    ASSERT_FALSE(result) << c.script;
    EXPECT_EQ(result.error(), c.error) << c.script << "\n got: " << result.error().debug();
    EXPECT_TRUE(state->instructions.empty()) << c.script;
  }
}

TEST_F(ActionParsers, CapabilityChecksOffWaiveAllButIhave) {
  compiler.no_capability_check = true;
  FileInto& f = only<FileInto>("fileinto :copy :create :flags \"f\" :mailboxid \"m\" :specialuse \"\\\\Sent\" \"a\";");
  EXPECT_TRUE(f.copy && f.create);
  EXPECT_EQ(f.flags.size(), 1u);
  ASSERT_TRUE(f.mailbox_id && f.special_use);
  EXPECT_EQ(text(*f.mailbox_id), "m");
  EXPECT_EQ(text(*f.special_use), "\\Sent");
  EXPECT_EQ(text(f.folder), "a");
  EXPECT_EQ(run("error \"x\";").error(), at_column(1, undeclared_for_action(CK::Ihave)));
}

TEST_F(ActionParsers, KeepDiscardAndFileinto) {
  EXPECT_TRUE(only<Keep>("keep;").flags.empty());
  EXPECT_EQ(only<Keep>("keep :flags [\"a\", \"b\"];", {CK::Imap4Flags}).flags, (std::vector<Value>{pool(0), pool(1)}));
  ok("discard;");
  EXPECT_TRUE(std::holds_alternative<Discard>(state->instructions.at(0)));
  // A tag keep does not know is left for the frame's ";" check.
  ASSERT_TRUE(run("keep :copy;"));
  EXPECT_EQ((**state->tokenizer.next_token()).token, Token::tag(Word::Copy));

  FileInto& plain = only<FileInto>("fileinto \"a\";", {CK::FileInto});
  EXPECT_FALSE(plain.copy || plain.create || plain.mailbox_id || plain.special_use);
  EXPECT_TRUE(plain.flags.empty());
  // The positional argument ends the loop: a second folder is the frame's business.
  ASSERT_TRUE(run("fileinto \"a\" \"b\";", {CK::FileInto}));
  EXPECT_EQ((**state->tokenizer.next_token()).token, Token::constant_text("b"));
  // A number folder stays a number; a folder with variables a template.
  EXPECT_EQ(only<FileInto>("fileinto \"12\";", {CK::FileInto}).folder, Value{Number{12}});
  EXPECT_TRUE(std::holds_alternative<Variable>(only<FileInto>("fileinto \"${global.x}\";", {CK::FileInto}).folder.v));
}

TEST_F(ActionParsers, RedirectNotifyValues) {
  using I = DsnNotifyItem;
  struct Case {
    std::string value;
    DsnNotifyKind kind;
    std::vector<I> items;
  };
  const Case cases[] = {
      {"success,failure", DsnNotifyKind::Items, {I::Success, I::Failure}},
      {"SUCCESS,FAILURE", DsnNotifyKind::Items, {I::Success, I::Failure}},
      {" delay ,\\u00a0success ", DsnNotifyKind::Items, {I::Delay, I::Success}},
      {"success,success", DsnNotifyKind::Items, {I::Success, I::Success}},
      {"success,bogus,,", DsnNotifyKind::Items, {I::Success}},
      {"NeVeR", DsnNotifyKind::Never, {}},
  };
  for (const Case& c : cases) {
    std::string value = c.value;
    if (auto at = value.find("\\u00a0"); at != std::string::npos) value.replace(at, 6, "\xC2\xA0");
    Redirect& r = only<Redirect>("redirect :notify \"" + value + "\" \"a\";", {CK::RedirectDsn});
    EXPECT_EQ(r.notify.kind, c.kind) << c.value;
    EXPECT_EQ(r.notify.items, c.items) << c.value;
  }
}

TEST_F(ActionParsers, RedirectDeliverByAndOptions) {
  Redirect& plain = only<Redirect>("redirect \"${global.to}\";");
  EXPECT_EQ(plain.deliver_by.kind, DeliverByKind::None);
  EXPECT_EQ(plain.notify.kind, DsnNotifyKind::Default);
  EXPECT_EQ(plain.ret, DsnReturn::Default);
  EXPECT_FALSE(plain.copy || plain.list);

  // Mode and trace without a time are accepted and not recorded.
  EXPECT_EQ(only<Redirect>("redirect :bytrace :bymode \"notify\" \"a\";", {CK::RedirectDeliverBy}).deliver_by.kind,
            DeliverByKind::None);

  Redirect& rel = only<Redirect>("redirect :bytimerelative 18446744073709551614 :bymode \"RETURN\" :bytrace :copy :list "
                                 ":ret \"Hdrs\" \"a\";",
                                 {CK::RedirectDeliverBy, CK::Copy, CK::ExtLists, CK::RedirectDsn});
  EXPECT_EQ(rel.deliver_by.kind, DeliverByKind::Relative);
  EXPECT_EQ(rel.deliver_by.seconds, 18446744073709551614ull);
  EXPECT_EQ(rel.deliver_by.mode, DeliverByMode::Return);
  EXPECT_TRUE(rel.deliver_by.trace && rel.copy && rel.list);
  EXPECT_EQ(rel.ret, DsnReturn::Hdrs);

  Redirect& abs = only<Redirect>("redirect :bytimeabsolute \"2030-01-01T00:00:00Z\" \"a\";", {CK::RedirectDeliverBy});
  EXPECT_EQ(abs.deliver_by.kind, DeliverByKind::Absolute);
  EXPECT_EQ(text(abs.deliver_by.date_time), "2030-01-01T00:00:00Z");
  EXPECT_EQ(abs.deliver_by.mode, DeliverByMode::Default);
}

TEST_F(ActionParsers, VacationAppendsTestJumpAndReply) {
  // Two entries already in the list: the jump counts from where the vacation starts.
  std::string plain = "vacation \"r\";";
  state.emplace(compiler, plain);
  state->block.capabilities.insert(Capability(CK::Vacation));
  state->instructions.emplace_back(Stop{});
  state->instructions.emplace_back(Stop{});
  state->command_token = **state->tokenizer.next_token();
  ASSERT_TRUE(state->parse_vacation());
  auto& list = state->instructions;
  ASSERT_EQ(list.size(), 5u);
  const auto& test = std::get<TestVacation>(*std::get<TestInstruction>(list[2]).test);
  EXPECT_EQ(test.period.kind, VacationPeriodKind::Default);
  EXPECT_EQ(test.period.count, 0u);
  EXPECT_FALSE(test.handle);
  EXPECT_TRUE(test.addresses.empty());
  EXPECT_EQ(std::get<Jz>(list[3]).target, 5u);
  const auto& reply = std::get<Vacation>(list[4]);
  EXPECT_EQ(reply.reason, test.reason);
  EXPECT_EQ(text(reply.reason), "r");
  EXPECT_FALSE(reply.subject || reply.from || reply.mime || reply.fcc);

  auto& full = ok("vacation :seconds 0 :subject \"s\" :from \"not an address\" :handle \"h\" :addresses [\"a\", \"b\"] "
                  ":mime :fcc \"Sent\" :flags \"\\\\Seen\" :create :mailboxid \"m\" :specialuse \"u\" \"r\";",
                  {CK::Vacation, CK::VacationSeconds, CK::Fcc, CK::Imap4Flags, CK::Mailbox, CK::MailboxId, CK::SpecialUse});
  ASSERT_EQ(full.size(), 3u);
  const auto& t = std::get<TestVacation>(*std::get<TestInstruction>(full[0]).test);
  EXPECT_EQ(t.period.kind, VacationPeriodKind::Seconds);
  EXPECT_EQ(t.period.count, 0u);
  EXPECT_EQ(text(*t.handle), "h");
  EXPECT_EQ(t.addresses.size(), 2u);
  EXPECT_EQ(std::get<Jz>(full[1]).target, 3u);
  const auto& v = std::get<Vacation>(full[2]);
  EXPECT_TRUE(v.mime);
  EXPECT_EQ(text(*v.from), "not an address");
  ASSERT_TRUE(v.fcc);
  EXPECT_EQ(text(v.fcc->mailbox), "Sent");
  EXPECT_TRUE(v.fcc->create);
  ASSERT_EQ(v.fcc->flags.size(), 1u);
  EXPECT_EQ(text(v.fcc->flags[0]), "\\Seen");
  EXPECT_EQ(text(*v.fcc->mailbox_id), "m");
  EXPECT_EQ(text(*v.fcc->special_use), "u");
}

TEST_F(ActionParsers, NotifyChecksConstantsOnly) {
  Notify& plain = only<Notify>("notify \"mailto:a@example.com\";", {CK::Enotify});
  EXPECT_FALSE(plain.from || plain.importance || plain.message || plain.fcc);
  EXPECT_TRUE(plain.options.empty());
  EXPECT_EQ(text(plain.method), "mailto:a@example.com");

  Notify& vars = only<Notify>("notify :from \"${global.f}\" :importance \"7\" :message \"m\" :options [\"o\"] \"${global.m}\";",
                              {CK::Enotify});
  EXPECT_TRUE(std::holds_alternative<Variable>(vars.from->v));
  EXPECT_EQ(*vars.importance, Value{Number{7}});
  EXPECT_EQ(vars.options.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Variable>(vars.method.v));

  Notify& fcc = only<Notify>("notify :from \"a@b.c\" :fcc \"Sent\" \"xmpp:x@y\";", {CK::Enotify, CK::Fcc});
  ASSERT_TRUE(fcc.fcc);
  EXPECT_EQ(text(fcc.fcc->mailbox), "Sent");
  EXPECT_FALSE(fcc.fcc->create || fcc.fcc->mailbox_id || fcc.fcc->special_use);
}

TEST_F(ActionParsers, FlagActionsRejectAndError) {
  EditFlags& add = only<EditFlags>("addflag \"a\";", {CK::Imap4Flags});
  EXPECT_EQ(add.action, FlagAction::Add);
  EXPECT_FALSE(add.variable);
  EXPECT_EQ(add.flags, std::vector<Value>{pool(0)});

  EditFlags& set = only<EditFlags>("setflag \"v\" [\"a\", \"b\"];", {CK::Imap4Flags});
  EXPECT_EQ(set.action, FlagAction::Set);
  EXPECT_EQ(set.variable, Variable{LocalVariable{0}});
  EXPECT_EQ(set.flags.size(), 2u);

  EditFlags& remove = only<EditFlags>("removeflag \"global.v\" \"${global.x}\";", {CK::Imap4Flags});
  EXPECT_EQ(remove.action, FlagAction::Remove);
  EXPECT_EQ(remove.variable, Variable{GlobalVariable{"v"}});

  EditFlags& list = only<EditFlags>("setflag [\"a\"];", {CK::Imap4Flags});
  EXPECT_FALSE(list.variable);
  EXPECT_EQ(list.flags.size(), 1u);

  Reject& reject = only<Reject>("reject \"no\";", {CK::Reject});
  EXPECT_FALSE(reject.ereject);
  EXPECT_TRUE(only<Reject>("ereject \"no\";", {CK::Ereject}).ereject);
  EXPECT_EQ(text(only<Error>("error \"bad\";", {CK::Ihave}).message), "bad");
}

TEST_F(ActionParsers, AddheaderNamesAndValues) {
  AddHeader& plain = only<AddHeader>("addheader \"X-Custom\" \"v\";", {CK::EditHeader});
  EXPECT_FALSE(plain.last);
  EXPECT_EQ(plain.field_name, Value{HeaderName::parse("X-Custom")});
  EXPECT_EQ(std::get<HeaderName>(plain.field_name.v).name, "X-Custom");
  EXPECT_TRUE(only<AddHeader>("addheader :last \"X\" \"v\";", {CK::EditHeader}).last);
  EXPECT_TRUE(only<AddHeader>("addheader \"X\" :last \"v\";", {CK::EditHeader}).last);

  Value upper = only<AddHeader>("addheader \"Subject\" \"v\";", {CK::EditHeader}).field_name;
  Value lower = only<AddHeader>("addheader \"subject\" \"v\";", {CK::EditHeader}).field_name;
  EXPECT_EQ(upper, lower);
  EXPECT_TRUE(std::get<HeaderName>(upper.v).known);

  AddHeader& vars = only<AddHeader>("addheader \"${global.n}\" \"5\";", {CK::EditHeader});
  EXPECT_TRUE(std::holds_alternative<Variable>(vars.field_name.v));
  EXPECT_EQ(vars.value, Value{Number{5}});

  std::string exact = "addheader \"X\" \"" + std::string(1024, 'v') + "\";";
  EXPECT_EQ(text(only<AddHeader>(exact, {CK::EditHeader}).value).size(), 1024u);
}

TEST_F(ActionParsers, DeleteheaderTagsAndPatterns) {
  DeleteHeader& plain = only<DeleteHeader>("deleteheader \"X\";", {CK::EditHeader});
  EXPECT_FALSE(plain.index);
  EXPECT_EQ(plain.comparator, Comparator{});
  EXPECT_EQ(plain.match_type, MatchType{});
  EXPECT_TRUE(plain.value_patterns.empty());
  EXPECT_FALSE(plain.mime_anychild);

  EXPECT_EQ(only<DeleteHeader>("deleteheader :index 2 :last \"X\";", {CK::EditHeader}).index, -2);
  EXPECT_EQ(only<DeleteHeader>("deleteheader :index 0 \"X\";", {CK::EditHeader}).index, 0);
  EXPECT_FALSE(only<DeleteHeader>("deleteheader :last \"X\";", {CK::EditHeader}).index);

  EXPECT_EQ(only<DeleteHeader>("deleteheader :comparator \"I;OCTET\" \"X\";", {CK::EditHeader}).comparator,
            Comparator::other("I;OCTET"));
  EXPECT_EQ(only<DeleteHeader>("deleteheader :comparator \"i;octet\" \"X\";", {CK::EditHeader}).comparator.kind,
            ComparatorKind::Octet);

  DeleteHeader& count = only<DeleteHeader>("deleteheader :count \"gt\" \"X\" \"2\";", {CK::EditHeader, CK::Relational});
  EXPECT_EQ(count.match_type.kind, MatchKind::Count);
  EXPECT_EQ(count.match_type.relational, RelationalMatch::Gt);
  EXPECT_EQ(count.value_patterns, std::vector<Value>{Value{Number{2}}});

  EXPECT_TRUE(only<DeleteHeader>("deleteheader :mime :anychild \"X\";", {CK::EditHeader, CK::Mime}).mime_anychild);

  DeleteHeader& wild = only<DeleteHeader>("deleteheader :matches \"X\" [\"*a*\", \"b\"];", {CK::EditHeader});
  ASSERT_EQ(wild.value_patterns.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<WildcardPattern>(wild.value_patterns[0].v));
  EXPECT_EQ(wild.match_type.match_variables, 0u);

  // Tags after the field name are the frame's business.
  ASSERT_TRUE(run("deleteheader \"X\" :is;", {CK::EditHeader}));
  EXPECT_EQ((**state->tokenizer.next_token()).token, Token::tag(Word::Is));
}

TEST_F(ActionParsers, MimeEditing) {
  Replace& bare = only<Replace>("replace \"body\";", {CK::Replace});
  EXPECT_FALSE(bare.subject || bare.from || bare.mime);
  Replace& all = only<Replace>("replace :from \"f\" :mime :subject \"s\" \"body\";", {CK::Replace});
  EXPECT_TRUE(all.mime);
  EXPECT_EQ(text(*all.from), "f");
  EXPECT_EQ(text(*all.subject), "s");

  Enclose& one = only<Enclose>("enclose :headers \"h\" \"b\";", {CK::Enclose});
  EXPECT_EQ(one.headers.size(), 1u);
  EXPECT_TRUE(only<Enclose>("enclose :subject \"s\" \"b\";", {CK::Enclose}).headers.empty());

  using M = ModifierKind;
  struct Case {
    std::string tags;
    std::vector<M> order;
  };
  const Case cases[] = {
      {":upper :lower", {M::Lower, M::Upper}},
      {":length :quotewildcard", {M::QuoteWildcard, M::Length}},
      {":lower :lower", {M::Lower}},
      {":lowerfirst :replace \"a\" \"b\" :upper :lower :replace \"c\" \"d\"", {M::Lower, M::Replace, M::Upper, M::Replace, M::LowerFirst}},
  };
  for (const Case& c : cases) {
    ExtractText& x = only<ExtractText>("extracttext " + c.tags + " \"v\";", {CK::ExtractText});
    std::vector<M> kinds;
    for (const Modifier& m : x.modifiers) kinds.push_back(m.kind);
    EXPECT_EQ(kinds, c.order) << c.tags;
  }
  ExtractText& replaced = only<ExtractText>("extracttext :replace \"a\" \"b\" :replace \"c\" \"d\" \"v\";", {CK::ExtractText});
  ASSERT_EQ(replaced.modifiers.size(), 2u);
  EXPECT_EQ(text(replaced.modifiers[0].replace[0]), "a");
  EXPECT_EQ(text(replaced.modifiers[1].replace[1]), "d");

  ExtractText& first = only<ExtractText>("extracttext :first 0 \"v\";", {CK::ExtractText});
  EXPECT_EQ(first.first, 0u);
  EXPECT_FALSE(only<ExtractText>("extracttext \"v\";", {CK::ExtractText}).first);

  Convert& convert = only<Convert>("convert \"image/png\" \"image/jpeg\" \"q=1\";", {CK::Convert});
  EXPECT_EQ(convert.transcoding_params.size(), 1u);
  EXPECT_FALSE(convert.is_not);
}

TEST_F(ActionParsers, PlaceholderLocalsAreRenumbered) {
  Instruction x = ExtractText{std::nullopt, Variable{LocalVariable{65535}}, {}};
  Instruction f = FileInto{Value{Variable{LocalVariable{65534}}}, false, false, {}, std::nullopt, std::nullopt};
  ASSERT_TRUE(renumber_action_locals(x, 3));
  ASSERT_TRUE(renumber_action_locals(f, 3));
  EXPECT_EQ(std::get<ExtractText>(x).variable, Variable{LocalVariable{3}});
  EXPECT_EQ(std::get<FileInto>(f).folder, Value{Variable{LocalVariable{4}}});
  Instruction stop = Stop{};
  EXPECT_FALSE(renumber_action_locals(stop, 3));
}

}  // namespace
}  // namespace v1::sieve
