#include <gtest/gtest.h>

#include "migrate/orchestrator/search_store_note.h"

namespace migrate::orchestrator::account {
namespace {

TEST(SearchStoreNote, OneNoteForAnExternalStore) {
  EXPECT_EQ(search_store_note("Meilisearch", 42),
            (std::vector<model::SharedDeletion>{{model::SharedDeletion::Kind::SearchIndex, 42,
                                                 "email, calendar and contact documents in the external Meilisearch "
                                                 "search store"}}));
  EXPECT_TRUE(search_store_note(std::nullopt, 0).empty());
}

}  // namespace
}  // namespace migrate::orchestrator::account
