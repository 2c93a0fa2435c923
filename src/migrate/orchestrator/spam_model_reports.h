// Which parts of the spam model the copy reported as skipped.
#pragma once

#include <vector>

#include "model/report_item.h"

namespace migrate::orchestrator::spam {

// One flag per item of category skipped about the named object
// "spamTrainer" (true) or "spamClassifier" (false), in item order; other
// items are passed over, duplicates stay.
std::vector<bool> skipped_spam_models(const std::vector<model::ReportItem>& items);

}  // namespace migrate::orchestrator::spam
