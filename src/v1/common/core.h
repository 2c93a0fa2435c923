// The settings core of the carried version 1 server code: one record per
// settings area, built once by config::build from the registry, and the
// stores every area and the server code share.
#pragma once

#include "v1/common/config/blob_config.h"
#include "v1/common/config/email_config.h"
#include "v1/common/config/groupware.h"
#include "v1/common/config/later_areas.h"
#include "v1/common/config/mail_store.h"
#include "v1/common/config/sieve_settings.h"
#include "v1/store/build/stores.h"

namespace v1::common {

struct Core {
  config::MetadataConfig metadata;
  config::EmailConfig email;
  config::BlobConfig blob;
  config::ScriptsConfig scripts;
  config::NetworkConfig network;
  config::SmtpConfig smtp;
  config::JmapConfig jmap;
  config::ImapConfig imap;
  config::OAuthConfig oauth;
  config::MetricsConfig metrics;
  config::SpamFilterConfig spam;
  config::GroupwareConfig groupware;
  v1::store::build::StoreSet storage;
};

}  // namespace v1::common
