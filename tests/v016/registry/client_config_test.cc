// The entry writers of the client configuration document.
#include <gtest/gtest.h>

#include "v016/registry/client_config.h"

namespace v016::registry {
namespace {

using namespace client_config;

TEST(ClientConfigTest, EntriesInOrder) {
  std::string out;
  json_writer::ObjectWriter w(out);
  ASSERT_TRUE(write_url_entry(w, "jmap", {"https://mail.example.org/.well-known/jmap"}));
  ASSERT_TRUE(write_host_entry(w, "imap", {"mail.\"example\".org"}));
  ASSERT_TRUE(write_dimension(w, "width", 0));
  ASSERT_TRUE(write_dimension(w, "height", 4294967295u));
  w.close();
  EXPECT_EQ(out, R"({"jmap":{"url":"https://mail.example.org/.well-known/jmap"},)"
                 R"("imap":{"host":"mail.\"example\".org"},"width":0,"height":4294967295})");
}

TEST(ClientConfigTest, TextThatIsNotUtf8IsTheWritersError) {
  std::string out;
  json_writer::ObjectWriter w(out);
  EXPECT_FALSE(write_host_entry(w, "smtp", {"\xff"}));
}

}  // namespace
}  // namespace v016::registry
