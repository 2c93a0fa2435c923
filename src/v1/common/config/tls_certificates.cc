#include "v1/common/config/tls_certificates.h"

#include <arpa/inet.h>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <optional>

#include "v1/common/config/singleton.h"
#include "v1/registry/schema/certificate.h"
#include "v1/registry/schema/system_settings.h"
#include "v1/registry/utils/secret/resolve.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
namespace secret = v1::registry::utils::secret;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

// The text of the last error the TLS library queued, or `fallback`.
std::string tls_certificate_library_error(const char* fallback) {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  const char* reason = ERR_reason_error_string(code);
  return reason != nullptr ? reason : fallback;
}

bool tls_certificate_utf8_valid(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(bytes[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

std::string_view asn1_bytes(const ASN1_STRING* s) {
  return {reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), static_cast<std::size_t>(ASN1_STRING_length(s))};
}

// A name attribute's value as UTF-8 text (converted from its string type).
std::string tls_name_value_text(const ASN1_STRING* value) {
  unsigned char* out = nullptr;
  const int n = ASN1_STRING_to_UTF8(&out, value);
  if (n < 0) return std::string(asn1_bytes(value));
  std::string text(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
  OPENSSL_free(out);
  return text;
}

// "SN=value" per attribute, " + " within one relative name, ", " between
// relative names, in certificate order; an attribute without a short name
// is given by its dotted object identifier.
std::string issuer_text(const X509_NAME* name) {
  std::string text;
  int previous_set = -1;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const int set = X509_NAME_ENTRY_set(entry);
    if (i > 0) text += set == previous_set ? " + " : ", ";
    previous_set = set;
    const ASN1_OBJECT* oid = X509_NAME_ENTRY_get_object(entry);
    const int nid = OBJ_obj2nid(oid);
    const char* short_name = nid != NID_undef ? OBJ_nid2sn(nid) : nullptr;
    if (short_name != nullptr) {
      text += short_name;
    } else {
      char dotted[128];
      OBJ_obj2txt(dotted, sizeof dotted, oid, 1);
      text += dotted;
    }
    text += '=';
    text += tls_name_value_text(X509_NAME_ENTRY_get_data(entry));
  }
  return text;
}

std::optional<std::int64_t> asn1_time_seconds(const ASN1_TIME* t) {
  std::tm tm{};
  if (ASN1_TIME_to_tm(t, &tm) != 1) return std::nullopt;
  return static_cast<std::int64_t>(timegm(&tm));
}

void collect_subject_names(X509* cert, std::set<std::string>& names) {
  const X509_NAME* subject = X509_get_subject_name(cert);
  for (int i = 0; i < X509_NAME_entry_count(subject); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(subject, i);
    if (OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry)) != NID_commonName) continue;
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
    const int type = ASN1_STRING_type(value);
    if (type != V_ASN1_UTF8STRING && type != V_ASN1_NUMERICSTRING && type != V_ASN1_PRINTABLESTRING &&
        type != V_ASN1_IA5STRING)
      continue;
    const std::string_view bytes = asn1_bytes(value);
    if (tls_certificate_utf8_valid(bytes)) names.emplace(bytes);
  }
}

void collect_alternative_names(X509* cert, std::set<std::string>& names) {
  for (int index = -1;;) {
    auto* general = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, &index));
    if (general == nullptr) {
      if (index < 0) break;
      continue;  // an extension that does not decode adds nothing
    }
    for (int i = 0; i < sk_GENERAL_NAME_num(general); ++i) {
      const GENERAL_NAME* name = sk_GENERAL_NAME_value(general, i);
      if (name->type == GEN_DNS) {
        names.emplace(asn1_bytes(name->d.dNSName));
      } else if (name->type == GEN_IPADD) {
        const std::string_view ip = asn1_bytes(name->d.iPAddress);
        char text[INET6_ADDRSTRLEN];
        const int family = ip.size() == 4 ? AF_INET : ip.size() == 16 ? AF_INET6 : 0;
        if (family != 0 && inet_ntop(family, ip.data(), text, sizeof text) != nullptr) names.emplace(text);
      }
    }
    GENERAL_NAMES_free(general);
  }
}

struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};

std::expected<std::string, std::string> resolve_public_text(const schema::PublicText& text) {
  auto resolved = text.variant == schema::PublicText::kEnvironmentVariable
                      ? secret::resolve(secret::SecretSource::EnvironmentVariable, text.environmentVariable.variableName)
                  : text.variant == schema::PublicText::kFile
                      ? secret::resolve(secret::SecretSource::File, text.file.filePath)
                      : secret::resolve(secret::SecretSource::Held, text.text.value);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return std::move(*resolved).take();
}

std::expected<std::string, std::string> resolve_private_key(const schema::SecretText& text) {
  auto resolved = text.variant == schema::SecretText::kEnvironmentVariable
                      ? secret::resolve(secret::SecretSource::EnvironmentVariable, text.environmentVariable.variableName)
                  : text.variant == schema::SecretText::kFile
                      ? secret::resolve(secret::SecretSource::File, text.file.filePath)
                      : secret::resolve(secret::SecretSource::Held, text.text.secret);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return std::move(*resolved).take();
}

void push_certificate_entry(Bootstrap& context, std::uint64_t id, std::string message) {
  context.push_issue(v1::store::registry::MessageIssue{id, ObjectType(schema::Certificate::kKind), std::move(message)});
}

struct ExpiredCertificate {
  std::uint64_t id = 0;
  v1::store::registry::HashedObject stored;
};

}  // namespace

std::expected<CertificateFacts, std::string> read_certificate_facts(std::string_view pem_text) {
  ERR_clear_error();
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem_text.data(), static_cast<int>(pem_text.size())),
                                                &BIO_free);
  char* label = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long length = 0;
  if (PEM_read_bio(bio.get(), &label, &header, &data, &length) != 1) {
    const unsigned long code = ERR_peek_last_error();
    if (ERR_GET_LIB(code) == ERR_LIB_PEM && ERR_GET_REASON(code) == PEM_R_NO_START_LINE) {
      ERR_clear_error();
      return std::unexpected("No certificates found in PEM");
    }
    return std::unexpected("Failed to parse PEM: " + tls_certificate_library_error("malformed PEM block"));
  }
  OPENSSL_free(label);
  OPENSSL_free(header);
  const unsigned char* cursor = data;
  std::unique_ptr<X509, X509Deleter> cert(d2i_X509(nullptr, &cursor, length));
  OPENSSL_free(data);
  if (!cert)
    return std::unexpected("Failed to parse X.509 certificate: " +
                           tls_certificate_library_error("not a DER certificate"));
  std::set<std::string> names;
  collect_subject_names(cert.get(), names);
  collect_alternative_names(cert.get(), names);
  const auto before = asn1_time_seconds(X509_get0_notBefore(cert.get()));
  const auto after = asn1_time_seconds(X509_get0_notAfter(cert.get()));
  if (!before || !after) return std::unexpected("Failed to parse X.509 certificate: invalid validity time");
  CertificateFacts facts;
  facts.names.assign(names.begin(), names.end());
  facts.issuer = issuer_text(X509_get_issuer_name(cert.get()));
  facts.not_valid_before = *before;
  facts.not_valid_after = *after;
  return facts;
}

void read_tls_certificates(Bootstrap& context, std::int64_t now, CertificateMap& map, std::set<std::string>& names) {
  const auto settings = read_singleton<schema::SystemSettings>(context);
  std::map<std::string, std::int64_t> claims;
  std::vector<ExpiredCertificate> expired;

  // The listing drops filtered-out objects and records invalid ones and a
  // failed listing (the first store error only).
  for (auto& listed : context.list(ObjectType(schema::Certificate::kKind))) {
    const auto& stored = *listed.object.get<schema::Certificate>();
    schema::Certificate current = stored;
    const bool file_backed =
        stored.certificate.variant == schema::PublicText::kFile || stored.privateKey.variant == schema::SecretText::kFile;
    std::optional<std::string> certificate_text;
    bool refresh = false;
    if (file_backed) {
      auto text = resolve_public_text(stored.certificate);
      if (!text) {
        push_certificate_entry(context, listed.id, "Failed to obtain certificate value: " + text.error());
        continue;
      }
      auto facts = read_certificate_facts(*text);
      if (!facts) {
        push_certificate_entry(context, listed.id, "Invalid certificate: Cryptographic error: " + facts.error());
        continue;
      }
      certificate_text = std::move(*text);
      refresh = facts->not_valid_after != stored.notValidAfter || facts->not_valid_before != stored.notValidBefore ||
                facts->issuer != stored.issuer || facts->names != stored.subjectAlternativeNames;
      if (refresh) {
        current.subjectAlternativeNames = std::move(facts->names);
        current.issuer = std::move(facts->issuer);
        current.notValidBefore = facts->not_valid_before;
        current.notValidAfter = facts->not_valid_after;
      }
    }

    if (current.notValidAfter <= now) {
      expired.push_back({listed.id, {listed.object, listed.hash}});
      continue;
    }
    if (current.notValidBefore > now) continue;

    auto key_text = resolve_private_key(stored.privateKey);
    if (!key_text) {
      push_certificate_entry(context, listed.id, "Failed to obtain private key secret: " + key_text.error());
      continue;
    }
    if (!certificate_text) {
      auto text = resolve_public_text(stored.certificate);
      if (!text) {
        push_certificate_entry(context, listed.id, "Failed to obtain certificate value: " + text.error());
        continue;
      }
      certificate_text = std::move(*text);
    }

    if (refresh) {
      // A failed or refused write leaves the stored metadata as they are;
      // the next build finds them changed again and retries.
      const v1::store::registry::HashedObject previous{listed.object, listed.hash};
      const auto updated = v1::registry::Object::from(current);
      (void)context.registry().write(v1::store::registry::UpdateOp{&updated, &previous, listed.id});
    }

    std::vector<std::string> own = current.subjectAlternativeNames;
    if (settings.defaultCertificateId && *settings.defaultCertificateId == listed.id) own.emplace_back("*");
    std::vector<std::string> kept;
    for (auto& name : own) {
      auto claim = claims.find(name);
      if (claim != claims.end() && claim->second >= current.notValidAfter) continue;
      claims[name] = current.notValidAfter;
      kept.push_back(std::move(name));
    }

    auto key = generic::tls::build_certificate_key(*certificate_text, *key_text);
    if (!key) {
      push_certificate_entry(context, listed.id, "Invalid certificate: " + key.error());
      continue;
    }
    auto shared = std::make_shared<const generic::tls::CertifiedKey>(std::move(*key));
    for (auto& name : kept) {
      names.insert(name);
      map[std::move(name)] = shared;
    }
  }

  // The default certificate when none was named for "*".
  const std::string& host = settings.defaultHostname;
  if (!map.contains("*") && !host.empty()) {
    if (auto exact = map.find(host); exact != map.end()) {
      map["*"] = exact->second;
    } else if (const auto dot = host.find('.'); dot != std::string::npos && host.size() - dot - 1 <= 251) {
      if (auto wildcard = map.find("*." + host.substr(dot + 1)); wildcard != map.end()) map["*"] = wildcard->second;
    }
  }

  for (const auto& gone : expired) {
    (void)context.registry().write(
        v1::store::registry::DeleteOp{ObjectType(schema::Certificate::kKind), gone.id, {}, &gone.stored});
  }
}

}  // namespace v1::common::config
