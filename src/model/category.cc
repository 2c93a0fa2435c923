#include "model/category.h"

#include <cstddef>

#include "platform/text/ascii.h"
#include "platform/text/white_space.h"

namespace model {
namespace {

constexpr std::array<std::string_view, Category::COUNT> kNames = {
    "settings", "principals",         "mail",         "calendars", "contacts", "files",
    "sieve",    "identities",         "push_subscriptions", "spam_samples", "reports",
    "archive",  "spam_model",         "queue",        "tasks",     "telemetry",
};

// The registry object kinds that are not plain settings. The outbound
// report aggregates (DmarcInternalReport, TlsInternalReport) travel with the
// queue, not with the received reports.
struct KindCategory {
  std::string_view kind;
  Category::Value category;
};

constexpr KindCategory kKindCategories[] = {
    {"Account", Category::Principals},
    {"PublicKey", Category::Principals},
    {"MaskedEmail", Category::Principals},
    {"MailingList", Category::Principals},
    {"Tenant", Category::Principals},
    {"Role", Category::Principals},
    {"Domain", Category::Principals},
    {"AppPassword", Category::Principals},
    {"AccountPassword", Category::Principals},
    {"OAuthClient", Category::Principals},
    {"ApiKey", Category::Principals},
    {"SpamTrainingSample", Category::SpamSamples},
    {"DmarcExternalReport", Category::Reports},
    {"TlsExternalReport", Category::Reports},
    {"ArfExternalReport", Category::Reports},
    {"ArchivedItem", Category::Archive},
    {"QueuedMessage", Category::Queue},
    {"DmarcInternalReport", Category::Queue},
    {"TlsInternalReport", Category::Queue},
    {"Task", Category::Tasks},
    {"Metric", Category::Telemetry},
    {"Trace", Category::Telemetry},
};

}  // namespace

std::string_view Category::name() const { return kNames[value_]; }

std::array<Category, Category::COUNT> Category::all() {
  std::array<Category, COUNT> out{Settings, Principals, Mail,        Calendars,   Contacts, Files,
                                  Sieve,    Identities, PushSubscriptions, SpamSamples, Reports,
                                  Archive,  SpamModel,  Queue,       Tasks,       Telemetry};
  return out;
}

std::expected<Category, std::string> Category::from_name(std::string_view name) {
  std::string_view trimmed = platform::text::trim_white_space(name);
  for (std::size_t i = 0; i < COUNT; ++i) {
    if (platform::text::equal_ignoring_ascii_case(trimmed, kNames[i])) return Category(static_cast<Value>(i));
  }
  std::string message = "unknown category ";
  message += name;
  message += " (known: ";
  message += join_names(ALL);
  message += ")";
  return std::unexpected(std::move(message));
}

Category Category::of_registry_object(std::string_view kind) {
  if (kind.starts_with("x:")) kind.remove_prefix(2);
  for (const auto& entry : kKindCategories) {
    if (entry.kind == kind) return entry.category;
  }
  return Settings;
}

std::string Category::join_names(uint32_t set) {
  std::string out;
  for (std::size_t n = 0; n < COUNT; ++n) {
    if ((set >> n) & 1u) {
      if (!out.empty()) out += ',';
      out += kNames[n];
    }
  }
  return out;
}

}  // namespace model
