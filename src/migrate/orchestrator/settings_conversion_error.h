#pragma once

#include <string>
#include <vector>

namespace migrate::orchestrator {

// The error of converting the source's settings objects:
//   Failed      "settings conversion failed: {}"
//   Incomplete  "settings conversion is incomplete; run prepare:" then "\n  {}" per entry
class SettingsConversionError {
 public:
  static SettingsConversionError failed(std::string message);
  static SettingsConversionError incomplete(std::vector<std::string> entries);

  std::string to_string() const;

 private:
  bool incomplete_ = false;
  std::vector<std::string> texts_;
};

}  // namespace migrate::orchestrator
