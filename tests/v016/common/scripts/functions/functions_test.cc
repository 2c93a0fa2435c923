// The script function table and the bodies of its functions.
#include "v016/common/scripts/functions/functions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "generic/email/mime/parser.h"

namespace v016::common::scripts::functions {
namespace {

using List = Variable::List;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const sieve::FunctionMap& table() {
  static const sieve::FunctionMap map = build_full_table();
  return map;
}

Variable run_in(const Context& context, std::string_view name, std::vector<Variable> args) {
  const auto* f = table().find(name);
  EXPECT_NE(f, nullptr) << name;
  EXPECT_EQ(f->args, args.size()) << name;
  auto r = table().call(f->id, context, std::move(args));
  EXPECT_TRUE(r.has_value()) << name;
  return r ? *r : Variable();
}

Variable run(std::string_view name, std::vector<Variable> args) { return run_in(Context{}, name, std::move(args)); }

std::string text(const Variable& v) { return std::string(v.to_string().view()); }

// Arrays as [a|b], other values as their text form.
std::string shown(const Variable& v) {
  if (!v.is_array()) return text(v);
  std::string out = "[";
  for (std::size_t i = 0; i < v.array()->size(); ++i) out += (i ? "|" : "") + shown((*v.array())[i]);
  return out + "]";
}

TEST(ScriptTable, Identifiers) {
  auto full = build_full_table();
  EXPECT_EQ(full.size(), 66u);
  EXPECT_EQ(*full.find("trim"), (sieve::FunctionRef{0, 1}));
  EXPECT_EQ(*full.find("sort"), (sieve::FunctionRef{38, 2}));
  EXPECT_EQ(*full.find("var_names"), (sieve::FunctionRef{63, 0}));
  EXPECT_EQ(*full.find("mime_part_len"), (sieve::FunctionRef{65, 0}));
  EXPECT_EQ(*full.find("img_metadata"), (sieve::FunctionRef{24, 1}));
  EXPECT_EQ(*full.find("substring"), (sieve::FunctionRef{50, 3}));
  EXPECT_EQ(*full.find("query"), (sieve::FunctionRef{4294967293u, 3}));
  EXPECT_EQ(*full.find("key_set"), (sieve::FunctionRef{4294967289u, 4}));
  EXPECT_EQ(*full.find("llm_prompt"), (sieve::FunctionRef{4294967281u, 3}));

  auto reduced = build_reduced_table();
  EXPECT_EQ(reduced.size(), 43u);
  EXPECT_EQ(*reduced.find("sort"), (sieve::FunctionRef{26, 2}));
  EXPECT_EQ(*reduced.find("is_intersect"), (sieve::FunctionRef{42, 2}));
  EXPECT_EQ(*reduced.find("llm_prompt"), (sieve::FunctionRef{4294967281u, 3}));
  EXPECT_EQ(reduced.find("detect_language"), nullptr);
  EXPECT_EQ(reduced.find("query"), nullptr);
}

// Look-alike texts have one skeleton; different letters keep theirs.
TEST(ScriptFunctions, UnicodeSkeleton) {
  EXPECT_EQ(text(run("unicode_skeleton", {"pаypаl"})), text(run("unicode_skeleton", {"paypal"})));
  EXPECT_EQ(text(run("unicode_skeleton", {"ℌello"})), text(run("unicode_skeleton", {"Hello"})));
  EXPECT_NE(text(run("unicode_skeleton", {"paypal"})), text(run("unicode_skeleton", {"paypol"})));
  EXPECT_EQ(text(run("unicode_skeleton", {""})), "");
  EXPECT_EQ(text(run("unicode_skeleton", {"abc"})), "abc");
}

// A message of a container, a quoted-printable text body, an attachment
// named by its type, one named by the later of two dispositions, and the
// header of a PNG image of 3 by 4 pixels.
constexpr std::string_view kMessage =
    "From: a@example.org\r\n"
    "Subject: caf\xC3\xA9\r\n"
    "X-Bad: \xFF\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
    "\r\n"
    "--b\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "h=C3=A9llo\r\n"
    "--b\r\n"
    "Content-Type: application/pdf; name=\"doc.pdf\"\r\n"
    "Content-Disposition: attachment\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "JVBERi0xLjQK\r\n"
    "--b\r\n"
    "Content-Type: application/octet-stream; name=\"type.bin\"\r\n"
    "Content-Disposition: attachment; filename=\"first.bin\"\r\n"
    "Content-Disposition: attachment\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "QUJD!!\r\n"
    "--b\r\n"
    "Content-Type: image/png\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "iVBORw0KGgoAAAANSUhEUgAAAAMAAAAECAIAAAAAAAAA\r\n"
    "--b--\r\n";

struct PartCase {
  std::size_t part;
  std::string_view name;
  std::vector<Variable> args;
  std::string expected;
};

TEST(ScriptFunctions, MessageParts) {
  const auto message = generic::email::mime::parse_message(std::string(kMessage));
  ASSERT_EQ(message.parts.size(), 5u);
  const std::vector<PartCase> cases = {
      {0, "is_header_utf8_valid", {"Subject"}, "1"},
      {0, "is_header_utf8_valid", {"subject"}, "1"},
      {0, "is_header_utf8_valid", {"X-Bad"}, "0"},
      {0, "is_header_utf8_valid", {"x-bad"}, "0"},
      {0, "is_header_utf8_valid", {"Received"}, "1"},
      {0, "is_header_utf8_valid", {""}, "0"},
      {0, "is_header_utf8_valid", {"Subject:"}, "0"},
      {1, "is_header_utf8_valid", {""}, "1"},
      {9, "is_header_utf8_valid", {"X-Bad"}, "1"},
      {1, "attachment_name", {}, ""},
      {2, "attachment_name", {}, "doc.pdf"},
      {3, "attachment_name", {}, "type.bin"},
      {9, "attachment_name", {}, ""},
      {1, "is_attachment", {}, "0"},
      {2, "is_attachment", {}, "1"},
      {9, "is_attachment", {}, "0"},
      {1, "is_body", {}, "1"},
      {2, "is_body", {}, "0"},
      {9, "is_body", {}, "0"},
      {2, "is_encoding_problem", {}, "0"},
      {3, "is_encoding_problem", {}, "1"},
      {9, "is_encoding_problem", {}, "0"},
      {0, "mime_part_len", {}, "0"},
      {1, "mime_part_len", {}, "6"},
      {2, "mime_part_len", {}, "9"},
      {9, "mime_part_len", {}, "0"},
      {4, "img_metadata", {"type"}, "png"},
      {4, "img_metadata", {"width"}, "3"},
      {4, "img_metadata", {"height"}, "4"},
      {4, "img_metadata", {"area"}, "12"},
      {4, "img_metadata", {"dimension"}, "7"},
      {4, "img_metadata", {"Area"}, ""},
      {1, "img_metadata", {"type"}, ""},
      {1, "img_metadata", {"width"}, ""},
      {0, "img_metadata", {"type"}, ""},
      {9, "img_metadata", {"type"}, ""},
      {2, "detect_file_type", {"ext"}, "pdf"},
      {2, "detect_file_type", {"mime"}, "application/pdf"},
      {2, "detect_file_type", {"Ext"}, "application/pdf"},
      {4, "detect_file_type", {"ext"}, "png"},
      {3, "detect_file_type", {"ext"}, ""},
      {0, "detect_file_type", {"ext"}, ""},
      {9, "detect_file_type", {"ext"}, ""},
  };
  for (const auto& c : cases) {
    Context context;
    context.message = &message;
    context.current_part = c.part;
    EXPECT_EQ(shown(run_in(context, c.name, c.args)), c.expected) << c.name << " part " << c.part;
  }
  // Without a message there is no current part.
  EXPECT_EQ(shown(run("is_header_utf8_valid", {""})), "1");
  EXPECT_EQ(shown(run("mime_part_len", {})), "0");
}

constexpr std::string_view kReceived =
    "Received: from client.example (client.example [192.0.2.1]) by mx.example.net (Postfix)\r\n"
    "\twith ESMTPS id 4AbC for <user@example.net>; Tue, 5 Jul 2003 10:52:37 -0500\r\n"
    "Received: from [2001:db8::1] (helo=laptop.example) by relay.example with esmtpsa (TLS1.3)\r\n"
    "\ttls TLS_AES_256_GCM_SHA384 id 1q-00; Thu, 1 Jan 2004 00:00:00 -0000\r\n"
    "Received: (HELO mail.example) by [198.51.100.7] with LMTP; 1 Feb 2024 01:02:03 +0000\r\n"
    "Received: from a.example (a.example [192.0.2.9]) by b.example (version=TLSv1.2 cipher=ECDHE-RSA-AES128)\r\n"
    "Subject: x\r\n"
    "\r\n"
    "body\r\n";

TEST(ScriptFunctions, ReceivedPart) {
  const auto message = generic::email::mime::parse_message(std::string(kReceived));
  struct Case {
    std::int64_t index;
    std::string_view name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, "from", "client.example"},
      {1, "from", "client.example"},
      {1, "from.name", "client.example"},
      {1, "from.ip", ""},
      {1, "ip", "192.0.2.1"},
      {1, "iprev", "client.example"},
      {1, "by", "mx.example.net"},
      {1, "by.ip", ""},
      {1, "with", "ESMTPS"},
      {1, "id", "4AbC"},
      {1, "for", "user@example.net"},
      {1, "tls", ""},
      {1, "date", "1057420357"},
      {1, "date.raw", "Sat, 5 Jul 2003 10:52:37 -0500"},
      {1, "From", ""},
      {1, "ident", ""},
      {2, "from", "2001:db8::1"},
      {2, "from.name", ""},
      {2, "from.ip", "2001:db8::1"},
      {2, "with", "ESMTPSA"},
      {2, "tls", "TLSv1.3"},
      {2, "cipher", "TLS_AES_256_GCM_SHA384"},
      {2, "date", "1072915200"},
      {2, "date.raw", "Thu, 1 Jan 2004 00:00:00 +0000"},
      {3, "from", "mail.example"},
      {3, "by", "198.51.100.7"},
      {3, "by.name", ""},
      {3, "with", "LMTP"},
      {3, "date.raw", "Thu, 1 Feb 2024 01:02:03 +0000"},
      {4, "tls", "TLSv1.2"},
      {4, "cipher", "ECDHE-RSA-AES128"},
      {4, "date", ""},
      {5, "from", ""},
      {-1, "from", ""},
  };
  for (const auto& c : cases) {
    Context context;
    context.message = &message;
    EXPECT_EQ(shown(run_in(context, "received_part", {c.index, Variable::from_str(c.name)})), c.expected)
        << c.index << " " << c.name;
  }
  Context beyond;
  beyond.message = &message;
  beyond.current_part = 1;
  EXPECT_EQ(shown(run_in(beyond, "received_part", {1, "from"})), "");
  EXPECT_TRUE(run_in(Context{}, "received_part", {1, "from"}).is_string());
}

TEST(ScriptFunctions, VarNames) {
  EXPECT_EQ(shown(run("var_names", {})), "[]");
  const std::unordered_map<std::string, Variable> variables = {{"a", 1}, {"b", "x"}};
  Context context;
  context.variables = &variables;
  auto names = run_in(context, "var_names", {});
  ASSERT_TRUE(names.is_array());
  std::vector<std::string> got;
  for (const auto& v : *names.array()) got.push_back(text(v));
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
}

// A function registered without a body fails instead of answering.
TEST(ScriptTable, BodiesToComeSayNotYetAvailable) {
  auto map = sieve::FunctionMap::new_map();
  map.with_function("later", nullptr, 1);
  auto r = map.call(map.find("later")->id, Context{}, {Variable("x")});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "not yet available");
}

TEST(ScriptTable, EveryBuiltinHasABody) {
  const auto full = build_table();
  for (std::uint32_t id = 0; id < full.size(); ++id) {
    std::vector<Variable> args(3, Variable("x"));
    EXPECT_TRUE(full.call(id, Context{}, args).has_value()) << id;
  }
}

struct ScriptCase {
  std::string_view name;
  std::vector<Variable> args;
  std::string expected;  // the result as shown()
};

TEST(ScriptFunctions, Examples) {
  const std::vector<ScriptCase> cases = {
      {"len", {"héllo"}, "6"},
      {"count_chars", {"héllo"}, "5"},
      {"len", {12.5}, "4"},
      {"trim", {List{" a ", 5}}, "[a|5]"},
      {"is_uppercase", {List{"AB", "a"}}, "[1|0]"},
      {"is_lowercase", {"123-!"}, "1"},
      {"is_ascii", {List{"a", 1.5, "é"}}, "0"},
      {"is_ascii", {List{}}, "1"},
      {"to_uppercase", {"straße"}, "STRASSE"},
      {"has_zwsp", {"a\u200bb"}, "1"},
      {"has_zwsp", {List{"a", 1}}, "1"},
      {"has_zwsp", {7}, "0"},
      {"has_obscured", {"a\u2060"}, "1"},
      {"lines", {"a\r\nb\n"}, "[a|b]"},
      {"contains", {List{"10"}, 10}, "1"},
      {"contains_ignore_case", {"ÉCOLE", "é"}, "1"},
      {"eq_ignore_case", {"ABC", "abc"}, "1"},
      {"count", {""}, "0"},
      {"count", {0.0}, "1"},
      {"is_empty", {0}, "0"},
      {"is_number", {"42"}, "0"},
      {"dedup", {List{2, 2.0, "2", "a"}}, "[2|a]"},
      {"winnow", {List{"a", "", List{}}}, "[a|[]]"},
      {"sort", {List{3, 1, 2}, 1}, "[1|2|3]"},
      {"sort", {List{3, 1, 2}, ""}, "[3|2|1]"},
      {"is_email", {"john@example.org"}, "1"},
      {"is_email", {"\"john doe\"@example.org"}, "1"},
      {"email_part", {List{"a@x.org", "b"}, "domain"}, "[x.org|]"},
      {"is_ip_in_cidr", {"10.1.2.3", "10.0.0.0/8"}, "1"},
      {"is_ip_in_cidr", {"10.1.2.3", "10.0.0.0/0"}, "0"},
      {"ip_reverse_name", {"1.2.3.4"}, "4.3.2.1"},
      {"is_ipv6_addr", {"::1"}, "1"},
      {"substring", {"abcdef", 2, -1}, "cdef"},
      {"substring", {"abc", -1, 2}, ""},
      {"substring", {"éab", 1, 1}, "a"},
      {"split", {"a,b,,", ","}, "[a|b||]"},
      {"rsplit", {"a,b,,", ","}, "[||b|a]"},
      {"rsplit", {"aaa", "aa"}, "[|a]"},
      {"split", {"ab", ""}, "[|a|b|]"},
      {"split_once", {"abc", ","}, ""},
      {"split_n", {"a,b,c", ",", 0}, "[a,b,c]"},
      {"split_n", {"a,b,c", ",", 1}, "[a|b,c]"},
      {"split_n", {"a,b,c", ",", -1}, "[a|b|c]"},
      {"strip_prefix", {List{"foobar", "bar"}, "foo"}, "[bar|]"},
      {"strip_prefix", {123, "1"}, "23"},
      {"hash", {"abc", "SHA256"}, ""},
      {"hash", {"abc", "md5"}, "900150983cd24fb0d6963f7d28e17f72"},
      {"levenshtein_distance", {"kitten", "sitting"}, "3"},
      {"levenshtein_distance", {"", "héllo"}, "5"},
      {"levenshtein_distance", {"été", "ete"}, "2"},
      {"jaccard_similarity", {"ab", "bc"}, text(Variable(1.0 / 3.0))},
      {"jaccard_similarity", {"", ""}, "0"},
      {"cosine_similarity", {"aa", "b"}, "0"},
      {"is_intersect", {List{"a", "b"}, List{"c", "b"}}, "1"},
      {"is_intersect", {"b", "b"}, "0"},
      {"puny_decode", {"www.xn--mnchen-3ya.de"}, "www.münchen.de"},
      {"puny_decode", {List{"example.org", "xn--bcher-kva.ch"}}, "[example.org|bücher.ch]"},
      {"puny_decode", {"XN--mnchen-3ya.de"}, "XN--mnchen-3ya.de"},
      {"puny_decode", {"xn--a\xC3\xA9-.org"}, "xn--a\xC3\xA9-.org"},
      {"puny_decode", {"xn--99999999999.org"}, "xn--99999999999.org"},
      {"puny_decode", {"mail.xn--fiqs8s"}, "mail.中国"},
      {"is_mixed_charset", {"paypalпайпал"}, "0"},
      {"is_mixed_charset", {"пайпалαβγ"}, "1"},
      {"is_mixed_charset", {"paypal"}, "0"},
      {"is_mixed_charset", {"日本語のテキスト"}, "0"},
      {"is_mixed_charset", {"한국어 漢字"}, "0"},
      {"is_mixed_charset", {"ひらがな한국"}, "1"},
      {"is_mixed_charset", {"café — ok"}, "0"},
      {"cure_text", {"𝐇𝐞𝐥𝐥𝐨 Ｗｏｒｌｄ"}, "hello world"},
      {"cure_text", {"pаypаl"}, "paypal"},
      {"cure_text", {"Café Ⓜ 2024"}, "cafe m 2024"},
      {"cure_text", {""}, ""},
      {"html_to_text", {"<html><head><title>T</title></head><body><p>Hello &amp; <b>wel</b>come</p>"
                        "<div>Line&#32;two<br>three</div><!-- x --><ul><li>a</li><li>b&lt;</li></ul></body></html>"},
       "Hello & welcome\nLine two\nthree\na\nb<"},
      {"html_to_text", {"<pre>a\n  b</pre>c   d"}, "a\n  b\nc d"},
      {"html_to_text", {""}, ""},
      {"thread_name", {"Re: Fwd: [list] Hello "}, "Hello"},
      {"thread_name", {List{"RE: x", 5}}, "[x|5]"},
      {"uri_part", {"https://user:pw@example.org:8443/a/b?x=1#top", "authority"}, "user:pw@example.org:8443"},
      {"uri_part", {"https://user:pw@example.org:8443/a/b?x=1#top", "host"}, "example.org"},
      {"uri_part", {"https://user:pw@example.org:8443/a/b?x=1#top", "port"}, "8443"},
      {"uri_part", {"https://user:pw@example.org:8443/a/b?x=1#top", "path"}, "/a/b"},
      {"uri_part", {"https://user:pw@example.org:8443/a/b?x=1#top", "query"}, "x=1"},
      {"uri_part", {"https://user:pw@example.org:8443/a/b?x=1#top", "path_query"}, "/a/b?x=1"},
      {"uri_part", {"https://user:pw@example.org:8443/a/b?x=1#top", "scheme_host"}, "https://example.org"},
      {"uri_part", {"https://user:pw@example.org:8443/a/b?x=1#top", "scheme"}, "https"},
      {"uri_part", {"https://user:pw@example.org:8443/a/b?x=1#top", "Host"}, ""},
      {"uri_part", {"http://example.org", "port"}, ""},
      {"uri_part", {"http://example.org", "path"}, "/"},
      {"uri_part", {"http://example.org?q", "path_query"}, "/?q"},
      {"uri_part", {"http://example.org", "query"}, ""},
      {"uri_part", {"http://[2001:db8::1]:80/", "host"}, "[2001:db8::1]"},
      {"uri_part", {"example.org:25", "port"}, "25"},
      {"uri_part", {"example.org:25", "path"}, ""},
      {"uri_part", {"example.org:25", "path_query"}, ""},
      {"uri_part", {"example.org:25", "scheme_host"}, ""},
      {"uri_part", {"/index.html?", "query"}, ""},
      {"uri_part", {"/index.html?", "path_query"}, "/index.html?"},
      {"uri_part", {"/index.html", "scheme"}, ""},
      {"uri_part", {List{"http://a.example/", "not a uri", 5}, "host"}, "[a.example||5]"},
      {"uri_part", {"http:///path", "path"}, ""},
      {"uri_part", {"", "path"}, ""},
      {"detect_language", {""}, "unknown"},
      {"detect_language", {"12345 !!! ???"}, "unknown"},
      {"detect_language", {"Good morning, how are you?"}, "unknown"},
      {"detect_language",
       {"Thank you for your message. I will send you the signed contract and the invoice by the end of the week."},
       "eng"},
      {"detect_language",
       {"Merci pour votre message. Je vous enverrai le contrat signé et la facture avant la fin de la semaine."},
       "fra"},
      {"detect_language",
       {"Vielen Dank für Ihre Nachricht. Ich schicke Ihnen den unterschriebenen Vertrag und die Rechnung bis Ende "
        "der Woche."},
       "deu"},
      {"detect_language",
       {"Gracias por su mensaje. Le enviaré el contrato firmado y la factura antes del final de la semana."},
       "spa"},
      {"detect_language", {"Спасибо за ваше сообщение. Я отправлю вам подписанный договор и счёт до конца недели."},
       "rus"},
      {"detect_language",
       {"Grazie per il suo messaggio. Le invierò il contratto firmato e la fattura entro la fine della settimana."},
       "ita"},
      {"detect_language",
       {"Bedankt voor uw bericht. Ik stuur u het ondertekende contract en de factuur voor het einde van de week."},
       "nld"},
      {"detect_language",
       {"Obrigado pela sua mensagem. Vou enviar o contrato assinado e a fatura até o final da semana."}, "por"},
      {"detect_language",
       {"Tack för ditt meddelande. Jag skickar det undertecknade avtalet och fakturan till dig före veckans slut."},
       "swe"},
      {"detect_language",
       {"Mesajınız için teşekkür ederim. İmzalı sözleşmeyi ve faturayı hafta sonuna kadar size göndereceğim."},
       "tur"},
      {"detect_language", {"Дякую за ваше повідомлення. Я надішлю вам підписаний договір і рахунок до кінця тижня."},
       "ukr"},
      {"detect_language", {"شكرا لرسالتك. سأرسل لك العقد الموقع والفاتورة قبل نهاية الأسبوع."}, "ara"},
      {"detect_language",
       {"आपके संदेश के लिए धन्यवाद। मैं सप्ताह के अंत तक आपको हस्ताक्षरित अनुबंध और चालान भेज दूंगा।"}, "hin"},
      {"detect_language", {"תודה על ההודעה שלך. אשלח לך את החוזה החתום ואת החשבונית עד סוף השבוע."}, "heb"},
      {"detect_language", {"すべての人間は、生まれながらにして自由であり"}, "jpn"},
      {"detect_language", {"人人生而自由，在尊严和权利上一律平等"}, "cmn"},
      {"detect_language", {"Όλοι οι άνθρωποι γεννιούνται ελεύθεροι"}, "ell"},
      {"detect_language", {"모든 인간은 태어날 때부터 자유로우며"}, "kor"},
      {"detect_language",
       {List{"Dziękuję za wiadomość.", "Wyślę Panu podpisaną umowę i fakturę do końca tygodnia."}}, "pol"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(run(c.name, c.args)), c.expected) << c.name << " " << text(c.args[0]);
}

TEST(ScriptFunctions, Similarity) {
  EXPECT_NEAR(run("cosine_similarity", {List{"a", "b"}, List{"a", "b"}}).float_value(), 1.0, 1e-12);
  EXPECT_NEAR(run("cosine_similarity", {123, "321"}).float_value(), 1.0, 1e-12);
  EXPECT_NEAR(run("cosine_similarity", {"aab", "ab"}).float_value(), 3.0 / std::sqrt(5.0) / std::sqrt(2.0), 1e-12);
}

// The ordering of mixed values and NaN is not a strict weak order; sorting
// them must neither crash nor loop, and NaN comes after every number.
TEST(ScriptFunctions, SortOfNaNAndMixedValues) {
  List values;
  for (int i = 0; i < 200; ++i) {
    switch (i % 5) {
      case 0: values.emplace_back(kNaN); break;
      case 1: values.push_back(Variable::from_string(std::to_string(i * 7 % 13))); break;
      case 2: values.emplace_back(static_cast<std::int64_t>(i * 31 % 17)); break;
      case 3: values.emplace_back(1.5 * (i % 11)); break;
      default: values.emplace_back(List{i % 3, kNaN}); break;
    }
  }
  for (int ascending : {1, 0}) EXPECT_EQ(run("sort", {values, ascending}).array()->size(), values.size());
  EXPECT_EQ(shown(run("sort", {List{kNaN, 3, 1.5, kNaN, -2}, 1})), "[-2|1.5|3|NaN|NaN]");
  EXPECT_EQ(shown(run("sort", {List{kNaN, 3, 1.5, kNaN, -2}, 0})), "[3|1.5|-2|NaN|NaN]");
}

// An empty separator with an unbounded count still ends.
TEST(ScriptFunctions, SplitNWithEmptySeparatorEnds) {
  EXPECT_EQ(shown(run("split_n", {"ab", "", -1})), "[|||ab]");
  EXPECT_EQ(run("split_n", {"", "", std::numeric_limits<std::int64_t>::max()}).array()->size(), 2u);
}

}  // namespace
}  // namespace v016::common::scripts::functions
