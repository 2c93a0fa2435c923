// The client configuration document: its exact JSON form, the template cut
// around the issuer, and the document built from services and provider
// texts (host names, DAV set, logo dimensions, the cut at the last marker).
#include "generic/utils/client_config/client_config.h"

#include <gtest/gtest.h>

namespace generic::utils::client_config {
namespace {

using Info = std::pair<ProviderInfo, std::string>;

TEST(ClientConfigDocument, RendersInItsFixedForm) {
  ClientConfigDocument only_name;
  EXPECT_EQ(only_name.render(), R"({"protocols":{},"info":{"provider":{"name":"Tarnwick"}}})");

  ClientConfigDocument full;
  full.protocols[0] = "https://j.example/jmap/session";
  full.protocols[7] = "s.example";
  full.protocols[3] = "m.example";
  full.authentication = ClientConfigDocument::Authentication{"https://id.example", false};
  full.provider_name = "Ex \"A\"\\\n";
  full.provider_short_name = "Ex";
  full.logo = std::vector<ClientConfigLogo>{{"https://l.example/l.png", "", 10, std::nullopt}};
  full.help = ClientConfigHelp{std::nullopt, "https://dev.example", std::vector<std::string>{"mailto:a@b", "x\x01"}};
  EXPECT_EQ(full.render(),
            R"({"protocols":{"jmap":{"url":"https://j.example/jmap/session"},"smtp":{"host":"m.example"},)"
            R"("managesieve":{"host":"s.example"}},"authentication":{"oauth-public":{"issuer":"https://id.example"},)"
            R"("password":false},"info":{"provider":{"name":"Ex \"A\"\\\n","shortName":"Ex","logo":[{"url":)"
            R"("https://l.example/l.png","content-type":"","width":10}]},"help":{"developer":"https://dev.example",)"
            R"("contact":["mailto:a@b","x\u0001"]}}})");
}

TEST(ClientConfigDocument, DefaultServicesAndTheTemplateRoundTrip) {
  std::vector<ServiceEntry> services;
  for (std::uint8_t p = 0; p < 8; ++p) services.push_back({ServiceProtocol(p), std::nullopt});
  const auto parts = build_client_config("", "node.example", services, {});
  EXPECT_EQ(parts.server_host, "node.example");
  EXPECT_EQ(parts.jmap_host, "node.example");
  EXPECT_EQ(parts.dav_services, 15);
  const std::string protocols =
      R"({"protocols":{"jmap":{"url":"https://node.example/jmap/session"},"imap":{"host":"node.example"},)"
      R"("pop3":{"host":"node.example"},"smtp":{"host":"node.example"},)"
      R"("caldav":{"url":"https://node.example/dav/cal/"},)"
      R"("carddav":{"url":"https://node.example/dav/card/"},"webdav":{"url":"https://node.example/dav/file/"},)"
      R"("managesieve":{"host":"node.example"}})";
  EXPECT_EQ(parts.document,
            protocols + R"(,"authentication":{"password":true},"info":{"provider":{"name":"Tarnwick"}}})");
  EXPECT_EQ(parts.template_head, protocols + R"(,"authentication":{"oauth-public":{"issuer":")");
  EXPECT_EQ(parts.template_tail, R"("},"password":true},"info":{"provider":{"name":"Tarnwick"}}})");
  // Head, marker and tail give the template back.
  ClientConfigDocument doc;
  for (std::size_t i = 0; i < 8; ++i) doc.protocols[i] = "x";
  doc.authentication = ClientConfigDocument::Authentication{std::string(kIssuerMarker), true};
  const std::string rendered = doc.render();
  auto cut = split_at_issuer_marker(rendered);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->first + std::string(kIssuerMarker) + cut->second, rendered);
  EXPECT_FALSE(split_at_issuer_marker("no marker"));
}

TEST(ClientConfigDocument, HostNamesAndDavSet) {
  const ServiceEntry services[] = {{ServiceProtocol::Imap, "imap.example"},
                                   {ServiceProtocol::Jmap, "j.example"},
                                   {ServiceProtocol::Smtp, std::nullopt}};
  const auto parts = build_client_config("mx.example", "node.example", services, {});
  EXPECT_EQ(parts.server_host, "mx.example");
  EXPECT_EQ(parts.jmap_host, "j.example");
  EXPECT_EQ(parts.dav_services, 1);
  EXPECT_EQ(parts.document.substr(0, parts.document.find(",\"authentication\"")),
            R"({"protocols":{"jmap":{"url":"https://j.example/jmap/session"},"imap":{"host":"imap.example"},)"
            R"("smtp":{"host":"mx.example"}})");
}

TEST(ClientConfigDocument, ProviderTexts) {
  struct Case {
    std::vector<Info> info;
    std::string provider_and_help;  // the "info" member's content
  };
  const Case cases[] = {
      {{{ProviderInfo::LogoHeight, "64"}},
       R"({"provider":{"name":"Tarnwick","logo":[{"url":"","content-type":"","height":64}]}})"},
      {{{ProviderInfo::LogoHeight, "64px"}},
       R"({"provider":{"name":"Tarnwick","logo":[{"url":"","content-type":""}]}})"},
      {{{ProviderInfo::LogoWidth, "+4294967295"},
        {ProviderInfo::LogoHeight, "4294967296"},
        {ProviderInfo::LogoUrl, "u"}},
       R"({"provider":{"name":"Tarnwick","logo":[{"url":"u","content-type":"","width":4294967295}]}})"},
      {{{ProviderInfo::LogoWidth, "+"}, {ProviderInfo::LogoHeight, "-1"}},
       R"({"provider":{"name":"Tarnwick","logo":[{"url":"","content-type":""}]}})"},
      {{{ProviderInfo::ContactUri, "a"}, {ProviderInfo::ProviderName, "P"}, {ProviderInfo::ContactUri, "b"},
        {ProviderInfo::UserDocumentation, "d"}, {ProviderInfo::ProviderShortName, "S"}},
       R"({"provider":{"name":"P","shortName":"S"},"help":{"documentation":"d","contact":["a","b"]}})"},
  };
  for (const auto& c : cases) {
    const auto parts = build_client_config("h", "", {}, c.info);
    const std::string want =
        R"({"protocols":{},"authentication":{"password":true},"info":)" + c.provider_and_help + "}";
    EXPECT_EQ(parts.document, want);
  }
}

// The template is cut at the last marker, so a marker inside the provider
// name moves the cut there.
TEST(ClientConfigDocument, MarkerInTheProviderNameMovesTheCut) {
  const Info info[] = {{ProviderInfo::ProviderName, "a$$__SPLIT_HERE__$$b"}};
  const auto parts = build_client_config("h", "", {}, info);
  EXPECT_EQ(parts.template_tail, R"(b"}}})");
  EXPECT_EQ(parts.template_head,
            R"({"protocols":{},"authentication":{"oauth-public":{"issuer":"$$__SPLIT_HERE__$$"},"password":true},)"
            R"("info":{"provider":{"name":"a)");
}

}  // namespace
}  // namespace generic::utils::client_config
