// The comparison of one page of one collection of one account: the source's
// objects against the target's objects of the same ids, matched by document
// id, compared field by field, with the explanations earlier runs recorded
// applied to a copy of a differing source object to learn whether they
// account for the difference. Findings go to the collection's recorder.
//
// Objects travel type-erased; both sides are read in the decoded form of the
// version 0.16 records, and the version 1 records are brought to that form by
// model/records/comparable.h. Texts and keywords whose reading belongs to a
// store version compare through `rules`. A collection whose objects carry a form without a comparison yet
// fails with a fatal "not yet available" error, so that nothing unchecked is
// reported verified.
#pragma once

#include <optional>

#include "migrate/orchestrator/verify/explanation_index.h"
#include "migrate/orchestrator/verify/field_diff.h"
#include "migrate/orchestrator/verify/mismatch.h"
#include "model/object_batch.h"
#include "model/result.h"

namespace migrate::orchestrator::verify {

// Records "present in the source but missing in the target" and "differs in
// the target: ..." for the source objects; target objects without a source
// counterpart are not looked at.
model::Result<void> compare_objects(const model::ComparisonRules& rules, const model::ObjectBatch& source, const model::ObjectBatch& target,
                                    const ExplanationIndex& explanations, MismatchRecorder& recorder);

// The blob hash of a target e-mail or file node in its comparable form;
// none for a folder and for other collections.
std::optional<model::BlobHash> compared_blob(model::Collection collection, const model::SourceObject& object);

// A Sieve script's blob and recorded size, whatever side it comes from.
std::optional<std::pair<model::BlobHash, uint32_t>> script_blob(const model::SourceObject& object);

}  // namespace migrate::orchestrator::verify
