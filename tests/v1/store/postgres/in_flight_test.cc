#include "v1/store/postgres/in_flight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace v1::store::postgres {
namespace {

TEST(NextInFlight, DrainsTheSourcesInTheirFixedOrder) {
  InFlightSources<std::string> s;
  s.third = {"run 1", "run 2"};
  s.second = {"second 1"};
  s.first = {"first 1", "first 2"};
  s.pending = "set aside";
  std::vector<std::string> order;
  while (auto op = next_in_flight(s)) order.push_back(*op);
  EXPECT_EQ(order, (std::vector<std::string>{"set aside", "first 1", "first 2", "second 1", "run 1", "run 2"}));
  EXPECT_TRUE(s.empty());
  EXPECT_FALSE(next_in_flight(s));

  // A statement set aside later goes before what is left of the lists.
  s.second = {"second 2"};
  s.third = {"run 3"};
  EXPECT_EQ(next_in_flight(s), "second 2");
  s.pending = "again";
  EXPECT_EQ(next_in_flight(s), "again");
  EXPECT_EQ(next_in_flight(s), "run 3");
}

}  // namespace
}  // namespace v1::store::postgres
