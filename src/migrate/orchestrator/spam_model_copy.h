// The last copying step of a final run or a rollback: copies the spam
// classifier's model and training data from the source into the target,
// reads them back through the target reader and compares them with the
// source. It is the only step that writes these two values.
#pragma once

#include <cstdint>
#include <expected>
#include <stop_token>
#include <vector>

#include "migrate/orchestrator/run_error.h"
#include "model/global.h"
#include "model/report_item.h"
#include "model/source.h"

namespace migrate::orchestrator {
class Context;
}

namespace migrate::orchestrator::spam {

// The kinds named by the items of category skipped whose object is the
// text "spamClassifier" or "spamTrainer", in item order (duplicates stay).
std::vector<model::SpamKind> unreadable_kinds(const std::vector<model::ReportItem>& items);

// Copies both spam model values into the target and checks them through
// `reader` (the target's own version's source over the target store).
// Answers the number of mismatch rows recorded; 0 at once, touching
// nothing, when the category spam_model is not selected.
std::expected<uint64_t, RunError> copy_spam_model(Context& ctx, model::Source& reader, std::stop_token st);

}  // namespace migrate::orchestrator::spam
