// CachedPrincipal: the shared, read-only record of one account (user or
// group), built from its Account object joined with its domain and kept in
// the accounts cache under the account id. The recovery administrator's
// record has the same layout.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v1::common::cache {

// One e-mail address: a local part and a domain id. Local parts of up to
// 24 bytes are held inside the entry; longer ones apart.
class PrincipalAddress {
 public:
  static constexpr std::size_t kInline = 24;

  PrincipalAddress(std::string_view local_part, std::uint32_t domain_id);
  PrincipalAddress(const PrincipalAddress& other);
  PrincipalAddress& operator=(const PrincipalAddress& other);
  PrincipalAddress(PrincipalAddress&&) noexcept = default;
  PrincipalAddress& operator=(PrincipalAddress&&) noexcept = default;

  std::string_view local_part() const;
  std::uint32_t domain_id() const { return domain_id_; }
  bool is_inline() const { return !heap_; }

  friend bool operator==(const PrincipalAddress& a, const PrincipalAddress& b) {
    return a.domain_id_ == b.domain_id_ && a.local_part() == b.local_part();
  }

 private:
  std::array<char, kInline> inline_{};
  std::unique_ptr<char[]> heap_;
  std::uint32_t length_ = 0;
  std::uint32_t domain_id_ = 0;
};

// Encryption at rest of a user account. The key set itself comes from the
// public key parser; until that parser exists a parsed key never reaches
// here (the account load fails instead), so only the no-usable-key form is
// built.
struct EncryptionParams {
  static constexpr std::uint64_t NO_USABLE_KEY = 2;
  static constexpr std::uint64_t kMissingKeyObject = 255;  // key_info when the PublicKey is missing

  std::uint64_t key_kind = NO_USABLE_KEY;
  std::uint64_t key_info = 0;
  bool legacy_key_wrap = false;
  std::uint8_t reserved = 0;
  std::uint8_t method = 0;
  bool header_protection = false;
  bool allow_spam_training = false;
  bool encrypt_on_append = false;

  friend bool operator==(const EncryptionParams&, const EncryptionParams&) = default;
};

struct PrincipalExtras {
  static constexpr std::size_t kObjectQuotas = 18;  // maxEmails (0) to maxPublicKeys (17)

  std::shared_ptr<const EncryptionParams> encryption;
  std::optional<std::array<std::uint32_t, kObjectQuotas>> object_quotas;
};

struct CachedPrincipal {
  static constexpr std::uint64_t kUser = 1;
  static constexpr std::uint64_t kGroup = 0;
  static constexpr std::uint64_t kFixedWord = 4294967295;

  std::optional<std::uint32_t> tenant_id;
  std::string name;
  std::vector<PrincipalAddress> addresses;
  std::vector<std::uint32_t> member_of;
  std::uint64_t disk_quota = 0;
  std::optional<std::string> description;
  std::optional<PrincipalExtras> extras;
  std::uint64_t kind = kGroup;
  std::uint64_t fixed_word = kFixedWord;
  std::uint32_t id = 0;
  std::uint16_t locale = 0;
};

// The estimated memory of a record: its fixed size, the bytes of its name
// and description, 4 per group id, one address entry each (plus the local
// part when held apart), and the extras and encryption parameters when
// present. Longer or more texts and lists weigh more.
std::uint64_t principal_weight(const CachedPrincipal& principal);

}  // namespace v1::common::cache
