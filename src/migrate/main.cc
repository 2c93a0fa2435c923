// Entry point of tarnwick-migrate. The command line, start-up and the command
// dispatcher grow here; for now it answers --version and --help.
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Migrate a Tarnwick v0.16 deployment to v1.0\n"
    "\n"
    "Usage: tarnwick-migrate [OPTIONS] <COMMAND>\n"
    "\n"
    "Commands:\n"
    "  prepare   \n"
    "  run       \n"
    "  verify    \n"
    "  status    \n"
    "  report    \n"
    "  rollback  \n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
    std::printf("tarnwick-migrate 1.0.8\n");
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
