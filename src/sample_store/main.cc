// tarnwick-sample-store: writes a version 0.16 sample store for development
// and tests.
#include <string>
#include <vector>

#include "sample_store/sample_store.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return sample_store::run_sample_store(args);
}
