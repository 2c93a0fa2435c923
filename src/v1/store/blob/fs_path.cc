// The file path of a blob of the file-system back end (layout in fs_store.h).
#include <fmt/format.h>

#include <algorithm>

#include "generic/codec/base32_custom.h"
#include "v1/store/blob/fs_store.h"

namespace v1::store::blob {

std::filesystem::path FsStore::blob_path(ByteView key) const {
  std::filesystem::path p = root_;
  const std::size_t levels = std::min<std::size_t>(depth_, key.size());
  for (std::size_t i = 0; i < levels; ++i) p /= fmt::format("{:x}", key[i]);
  generic::codec::base32_custom::Base32Writer name;
  name.write(key);
  p /= std::move(name).finish();
  return p;
}

}  // namespace v1::store::blob
