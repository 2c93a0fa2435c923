#include "v1/common/config/sender_auth_config.h"

#include <span>
#include <string_view>

#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/singleton.h"
#include "v1/common/expr/vocabulary.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

constexpr std::uint16_t kDkimStrictProperty = 800, kDkimVerifyProperty = 801, kSpfEhloProperty = 802,
                        kSpfFromProperty = 803, kArcProperty = 804, kDmarcProperty = 805, kReverseIpProperty = 806;
constexpr std::uint16_t kDkimSignDomainProperty = 271;

// What a message-level verification may look at.
constexpr std::string_view kMessageVariables[] = {
    "sender",      "sender_domain", "recipients", "rcpt",  "rcpt_domain", "authenticated_as",
    "listener",    "remote_ip",     "remote_port", "local_ip", "local_port", "protocol",
    "is_tls",      "priority",      "helo_domain", "asn",   "country"};
// What a check made before the message is known may look at.
constexpr std::string_view kConnectionVariables[] = {"listener", "remote_ip", "remote_port", "local_ip", "local_port",
                                                     "protocol", "is_tls",    "asn",         "country"};
constexpr std::string_view kVerdictConstants[] = {"relaxed", "strict", "disable"};

expr::IfBlock sender_auth_block(Bootstrap& context, std::uint16_t kind, const schema::Expression& stored,
                                schema::Expression fallback, std::span<const std::string_view> variables,
                                std::span<const std::string_view> constants, std::uint16_t property) {
  expr::IfBlockSpec wanted;
  wanted.default_value = std::move(fallback);
  wanted.value = &stored;
  for (auto v : variables) wanted.variables.push_back(*expr::find_variable(v));
  for (auto c : constants) wanted.constants.push_back(*expr::find_constant(c));
  wanted.property = property;
  return expr::IfBlock::from_default_text(context, kSingletonId, ObjectType(kind), wanted);
}

}  // namespace

SenderAuthConfig parse_sender_auth(Bootstrap& context) {
  const auto auth = read_singleton<schema::SenderAuth>(context);
  const auto stage = read_singleton<schema::MtaStageData>(context);
  return compile_sender_auth(context, auth, stage);
}

SenderAuthConfig compile_sender_auth(Bootstrap& context, const schema::SenderAuth& auth,
                                     const schema::MtaStageData& stage) {
  const schema::SenderAuth auth_defaults;
  const schema::MtaStageData stage_defaults;
  constexpr auto kAuth = schema::SenderAuth::kKind;

  SenderAuthConfig out;
  out.dkim_verify = sender_auth_block(context, kAuth, auth.dkimVerify, auth_defaults.dkimVerify, kMessageVariables,
                                      kVerdictConstants, kDkimVerifyProperty);
  out.dkim_sign_domain = sender_auth_block(context, schema::MtaStageData::kKind, stage.dkimSignDomain,
                                           stage_defaults.dkimSignDomain, kMessageVariables, {},
                                           kDkimSignDomainProperty);
  static_assert(kDkimStrictProperty == 800);
  out.dkim_strict = auth.dkimStrict;
  out.arc_verify = sender_auth_block(context, kAuth, auth.arcVerify, auth_defaults.arcVerify, kMessageVariables,
                                     kVerdictConstants, kArcProperty);
  out.spf_ehlo_verify = sender_auth_block(context, kAuth, auth.spfEhloVerify, auth_defaults.spfEhloVerify,
                                          kConnectionVariables, kVerdictConstants, kSpfEhloProperty);
  out.spf_from_verify = sender_auth_block(context, kAuth, auth.spfFromVerify, auth_defaults.spfFromVerify,
                                          kConnectionVariables, kVerdictConstants, kSpfFromProperty);
  out.dmarc_verify = sender_auth_block(context, kAuth, auth.dmarcVerify, auth_defaults.dmarcVerify,
                                       kMessageVariables, kVerdictConstants, kDmarcProperty);
  out.reverse_ip_verify = sender_auth_block(context, kAuth, auth.reverseIpVerify, auth_defaults.reverseIpVerify,
                                            kConnectionVariables, kVerdictConstants, kReverseIpProperty);
  return out;
}

}  // namespace v1::common::config
