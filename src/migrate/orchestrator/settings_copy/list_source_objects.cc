#include "migrate/orchestrator/settings_copy/list_source_objects.h"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

namespace migrate::orchestrator::settings_copy {

namespace {

bool listing_key_less(const model::RegistryRef& a, const model::RegistryRef& b) {
  return std::tie(a.kind, a.id) < std::tie(b.kind, b.id);
}

}  // namespace

model::Result<model::RegistryListing> list_source_objects(retry::RetryPolicy policy, model::Source& source,
                                                          uint64_t page_size, std::stop_token st) {
  auto kinds = retry::with_retry(policy, [&] { return source.registry_kinds(); }, st);
  if (!kinds) return std::unexpected(std::move(kinds.error()));
  model::RegistryListing listing;
  for (const auto& kind : *kinds) {
    std::optional<uint64_t> cursor;
    for (;;) {
      auto page = retry::with_retry(policy, [&] { return source.registry_page(kind, cursor, page_size); }, st);
      if (!page) return std::unexpected(std::move(page.error()));
      for (auto& key : page->unreadable) listing.unreadable.push_back(std::move(key));
      if (page->objects.empty()) break;
      const auto last = page->objects.back().id;
      if (last && cursor && *last <= *cursor)
        return std::unexpected(model::Error::fatal(
            fmt::format("source registry page for {} did not advance past id {}", kind, *last)));
      for (auto& object : page->objects) listing.objects.push_back(std::move(object));
      if (!last) break;
      cursor = last;
    }
  }
  std::sort(listing.unreadable.begin(), listing.unreadable.end(), listing_key_less);
  listing.unreadable.erase(std::unique(listing.unreadable.begin(), listing.unreadable.end()), listing.unreadable.end());
  return listing;
}

}  // namespace migrate::orchestrator::settings_copy
