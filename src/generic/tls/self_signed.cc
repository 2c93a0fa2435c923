#include "generic/tls/self_signed.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unicode/uidna.h>

#include <memory>

namespace generic::tls {

namespace {

std::string ascii_host_name(const std::string& name) {
  bool ascii = true;
  for (unsigned char c : name) ascii = ascii && c < 128;
  if (ascii) return name;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UIDNA, decltype(&uidna_close)> idna(uidna_openUTS46(UIDNA_DEFAULT, &status), &uidna_close);
  if (U_FAILURE(status)) return name;
  char out[256];
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const int32_t n = uidna_nameToASCII_UTF8(idna.get(), name.data(), static_cast<int32_t>(name.size()), out,
                                           sizeof(out), &info, &status);
  if (U_FAILURE(status) || info.errors != 0) return name;
  return std::string(out, static_cast<std::size_t>(n));
}

std::string openssl_failure() {
  char text[256];
  ERR_error_string_n(ERR_get_error(), text, sizeof(text));
  ERR_clear_error();
  return text;
}

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(n));
}

std::expected<std::pair<std::string, std::string>, std::string> generate_pem(const std::vector<std::string>& names) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  if (!key) return std::unexpected(openssl_failure());
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
  if (!cert) return std::unexpected(openssl_failure());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 365 * 10);
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("self-signed fallback certificate"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), subject);
  X509_set_pubkey(cert.get(), key.get());
  std::unique_ptr<GENERAL_NAMES, decltype(&GENERAL_NAMES_free)> alt(sk_GENERAL_NAME_new_null(), &GENERAL_NAMES_free);
  for (const auto& name : names) {
    GENERAL_NAME* entry = GENERAL_NAME_new();
    ASN1_IA5STRING* text = ASN1_IA5STRING_new();
    ASN1_STRING_set(text, name.data(), static_cast<int>(name.size()));
    GENERAL_NAME_set0_value(entry, GEN_DNS, text);
    sk_GENERAL_NAME_push(alt.get(), entry);
  }
  if (!names.empty() && X509_add1_ext_i2d(cert.get(), NID_subject_alt_name, alt.get(), 0, 0) != 1)
    return std::unexpected(openssl_failure());
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return std::unexpected(openssl_failure());

  std::unique_ptr<BIO, decltype(&BIO_free)> cert_bio(BIO_new(BIO_s_mem()), &BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> key_bio(BIO_new(BIO_s_mem()), &BIO_free);
  if (PEM_write_bio_X509(cert_bio.get(), cert.get()) != 1 ||
      PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    return std::unexpected(openssl_failure());
  return std::pair{bio_text(cert_bio.get()), bio_text(key_bio.get())};
}

}  // namespace

std::expected<CertifiedKey, std::string> self_signed_certified_key(const std::vector<std::string>& names) {
  std::vector<std::string> ascii;
  for (const auto& name : names) ascii.push_back(ascii_host_name(name));
  auto pem = generate_pem(ascii);
  if (!pem) return std::unexpected("Failed to generate self-signed certificate: " + pem.error());
  return build_certificate_key(pem->first, pem->second);
}

}  // namespace generic::tls
