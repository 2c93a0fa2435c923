// Every prefix of texts that use every feature of the readers, strict and
// lenient: reading always reaches Eof, and the position never goes back.
#include <gtest/gtest.h>

#include <string>

#include "v1/quillet/entry.h"

namespace v1::quillet {
namespace {

constexpr std::string_view kTexts[] = {
    "\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:3.0\r\nitem1.TEL;TYPE=work,\"voice\";PREF=1:+1 555\r\n"
    "N:Doe;John,Paul;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:aGVs\r\n bG8=\r\nNOTE;ENCODING=QUOTED-PRINTABLE;"
    "CHARSET=iso-8859-1:caf=E9=\r\nx\r\nX;JSCOMPS=\"s,\\,;0;1,2\":a\\,b^n\r\nBDAY:--0415\r\nEND:VCARD\r\n",
    "junk\r\nBEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;TZID=\"a;b\":20240101T090000\r\nRRULE:FREQ=YEARLY;"
    "RSCALE=CHINESE;BYMONTH=5L;SKIP=FORWARD;BYDAY=-1SU\r\nFREEBUSY:20240101T090000Z/PT1H,20240101T1200"
    "00Z/20240101T130000Z\r\nATTACH;ENCODING=BASE64:AAEC\r\nATTENDEE;PARTSTAT=ACCEPTED;CN=^'x^':mailto:a\r\n"
    "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
};

TEST(V1Robustness, EveryPrefixReachesEof) {
  for (const auto text : kTexts) {
    for (std::size_t n = 0; n <= text.size(); ++n) {
      for (const bool strict : {false, true}) {
        const std::string prefix(text.substr(0, n));
        Parser p(prefix);
        p.strict = strict;
        bool eof = false;
        uint64_t position = 0;
        for (int i = 0; i < 100 && !eof; ++i) {
          eof = std::holds_alternative<Eof>(p.entry().value);
          EXPECT_GE(p.position(), position);
          position = p.position();
        }
        EXPECT_TRUE(eof) << "prefix of " << n << " bytes, strict " << strict;
      }
    }
  }
}

}  // namespace
}  // namespace v1::quillet
