// The request headers sent with every request of an HTTP client: names in
// lower case (compared without regard to case), setting a name replaces
// every value it had.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace v016::registry::utils::http {

class HeaderMap {
 public:
  void set(std::string_view name, std::string value);
  // The value of `name`, or nullptr.
  const std::string* get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // names lower case
};

}  // namespace v016::registry::utils::http
