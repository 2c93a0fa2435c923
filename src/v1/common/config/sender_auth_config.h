// The sender authentication settings of the SMTP area: how strictly
// incoming mail is verified (DKIM, SPF on EHLO and MAIL FROM, DMARC, ARC,
// reverse DNS) and which domain outgoing mail is DKIM-signed for, each
// compiled into an if-block. A stored expression that does not compile is
// recorded against its property and replaced by that property's built-in
// default; the other properties keep their stored values.
#pragma once

#include "v1/common/expr/if_block.h"
#include "v1/registry/schema/mta_session.h"
#include "v1/registry/schema/sender_auth.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

struct SenderAuthConfig {
  expr::IfBlock dkim_verify;
  expr::IfBlock dkim_sign_domain;
  bool dkim_strict = true;
  expr::IfBlock arc_verify;
  expr::IfBlock spf_ehlo_verify;
  expr::IfBlock spf_from_verify;
  expr::IfBlock dmarc_verify;
  expr::IfBlock reverse_ip_verify;
};

// Reads the SenderAuth singleton and the DKIM signing rule of the
// MtaStageData singleton.
SenderAuthConfig parse_sender_auth(v1::store::registry::Bootstrap& context);

// Compiles the given records; problems are recorded in `context`.
SenderAuthConfig compile_sender_auth(v1::store::registry::Bootstrap& context,
                                     const v1::registry::schema::SenderAuth& auth,
                                     const v1::registry::schema::MtaStageData& stage);

}  // namespace v1::common::config
