#include "platform/http/tls.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <cstdlib>

namespace platform::http {
namespace {

std::string openssl_error_text() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "no certificates found";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

}  // namespace

RootStore::~RootStore() { X509_STORE_free(store_); }

std::expected<std::shared_ptr<const RootStore>, std::string> RootStore::load_file(const std::string& path) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return std::unexpected(openssl_error_text());
  ERR_clear_error();
  if (X509_STORE_load_file(store, path.c_str()) != 1) {
    std::string text = openssl_error_text();
    X509_STORE_free(store);
    return std::unexpected(path + ": " + text);
  }
  std::size_t count = 0;
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    if (X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_X509) ++count;
  }
  if (count == 0) {
    X509_STORE_free(store);
    return std::unexpected(path + ": no certificates found");
  }
  return std::shared_ptr<const RootStore>(new RootStore(store, count));
}

std::expected<std::shared_ptr<const RootStore>, std::string> RootStore::load_system() {
  const char* env = std::getenv(X509_get_default_cert_file_env());
  return load_file(env != nullptr && *env != '\0' ? env : X509_get_default_cert_file());
}

}  // namespace platform::http
