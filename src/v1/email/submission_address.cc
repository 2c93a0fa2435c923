#include "v1/email/submission_address.h"

#include <string>

#include "platform/codec/fixed.h"
#include "v1/store/archive_checks.h"
#include "v1/types/archived_string.h"

namespace v1::email::submission {
namespace {

std::optional<std::string> submission_text_at(v1::store::ByteView buffer, std::size_t pos) {
  auto place = v1::types::read_archived_string(buffer, pos);
  if (!place) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(buffer.data()) + place->first, place->second);
}

}  // namespace

bool check_archived_address(generic::store::ArchiveValidator& v, std::size_t pos) {
  v1::store::check_v1_address(v, pos);
  return v.ok();
}

std::optional<Address> address_from_archived(v1::store::ByteView buffer, std::size_t pos) {
  if (pos > buffer.size() || buffer.size() - pos < kArchivedAddressSize) return std::nullopt;
  Address out;
  auto email = submission_text_at(buffer, pos);
  if (!email) return std::nullopt;
  out.email = std::move(*email);
  if (buffer[pos + 8] == 0) return out;
  const int32_t rel = platform::codec::decode_fixed_le<int32_t>(buffer.data() + pos + 9);
  const uint32_t count = platform::codec::decode_fixed_le<uint32_t>(buffer.data() + pos + 13);
  const int64_t start = static_cast<int64_t>(pos + 9) + rel;
  if (start < 0 || static_cast<uint64_t>(start) + uint64_t{count} * kArchivedAddressSize > buffer.size()) {
    return std::nullopt;
  }
  out.parameters.emplace();
  out.parameters->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(start) + std::size_t{i} * kArchivedAddressSize;
    auto name = submission_text_at(buffer, at);
    if (!name) return std::nullopt;
    std::optional<std::string> value;
    if (buffer[at + 8] != 0) {
      value = submission_text_at(buffer, at + 9);
      if (!value) return std::nullopt;
    }
    out.parameters->emplace_back(std::move(*name), std::move(value));
  }
  return out;
}

}  // namespace v1::email::submission
