#include "v1/utils/sort_by_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace v1::utils {
namespace {

struct Record {
  uint64_t key;
  std::string name;
  bool operator==(const Record&) const = default;
};

TEST(SortByKeyDescending, StableLargerFirst) {
  std::vector<Record> r = {{5, "a"}, {7, "b"}, {7, "c"}, {1, "d"}};
  sort_by_key_descending(std::span<Record>(r), [](const Record& x) { return x.key; });
  EXPECT_EQ(r, (std::vector<Record>{{7, "b"}, {7, "c"}, {5, "a"}, {1, "d"}}));
}

TEST(SortByKeyDescending, ShortAndOrderedLists) {
  std::vector<Record> empty;
  sort_by_key_descending(std::span<Record>(empty), [](const Record& x) { return x.key; });
  std::vector<Record> r = {{1, "a"}, {2, "b"}, {3, "c"}, {3, "d"}, {UINT64_MAX, "e"}};
  sort_by_key_descending(std::span<Record>(r), [](const Record& x) { return x.key; });
  EXPECT_EQ(r, (std::vector<Record>{{UINT64_MAX, "e"}, {3, "c"}, {3, "d"}, {2, "b"}, {1, "a"}}));
}

}  // namespace
}  // namespace v1::utils
