#include "generic/email/mime/preview.h"

#include <gtest/gtest.h>

#include <string>

namespace generic::email::mime {
namespace {

TEST(MimePreview, TextCollapsesWhiteSpaceAndStopsAt256Characters) {
  EXPECT_EQ(preview_text("  Hello\r\n\r\n  world\t!  "), "Hello world !");
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += "é";
  std::string p = preview_text(long_text);
  EXPECT_EQ(p.size(), 512u);  // 256 two-byte characters
}

TEST(MimePreview, HtmlKeepsTheTextContent) {
  EXPECT_EQ(preview_html("<html><head><title>T</title><style>p{}</style></head>"
                         "<body><p>Fish&amp;chips</p><!-- no --><script>x()</script>&#x20AC;5&nbsp;now</body>"),
            "Fish&chips €5 now");
}

TEST(MimeThreadName, ReplyAndForwardPrefixesAreRemoved) {
  struct Case {
    const char* subject;
    const char* name;
  } cases[] = {
      {"Hello", "Hello"},
      {"Re: Hello", "Hello"},
      {"RE: Fwd: re[2]: Hello  there ", "Hello  there"},
      {"[list] Re: Hello", "Hello"},
      {"[Fwd: Hello]", "Hello"},
      {"Hello (fwd)", "Hello"},
      {"[list]", "[list]"},
      {"Re:", ""},
      {"   ", ""},
      {"Rex: Hello", "Rex: Hello"},
  };
  for (const auto& c : cases) EXPECT_EQ(thread_name(c.subject), c.name) << c.subject;
  std::string subject = "Re: slice";
  std::string_view name = thread_name(subject);
  EXPECT_EQ(name.data(), subject.data() + 4);
}

}  // namespace
}  // namespace generic::email::mime
