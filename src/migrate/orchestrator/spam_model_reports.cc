#include "migrate/orchestrator/spam_model_reports.h"

namespace migrate::orchestrator::spam {

std::vector<bool> skipped_spam_models(const std::vector<model::ReportItem>& items) {
  std::vector<bool> flags;
  for (const auto& item : items) {
    if (item.category != model::ReportCategory::Skipped) continue;
    const auto* named = item.object.as_named();
    if (named == nullptr) continue;
    if (named->name == "spamTrainer") {
      flags.push_back(true);
    } else if (named->name == "spamClassifier") {
      flags.push_back(false);
    }
  }
  return flags;
}

}  // namespace migrate::orchestrator::spam
