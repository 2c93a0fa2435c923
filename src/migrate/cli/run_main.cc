#include "migrate/cli/run_main.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "migrate/cli/log_events.h"
#include "migrate/cli/logging_setup.h"
#include "migrate/cli/open_file_limit.h"
#include "migrate/cli/signal_watcher.h"

namespace migrate::cli {
namespace {

// Descriptors 0, 1 and 2 that are closed are reopened on /dev/null, so no file
// the program opens later takes their place; a write to a closed pipe fails
// with EPIPE instead of ending the process.
void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
}

void print(const std::string& text, bool to_stderr) {
  std::fputs(text.c_str(), to_stderr ? stderr : stdout);
  std::fflush(to_stderr ? stderr : stdout);
}

}  // namespace

std::uint8_t main_async(CliCommand command, const Dispatcher& dispatch) {
  orchestrator::ShutdownFlag flag;
  auto watcher = SignalWatcher::install();
  if (!watcher) {
    log_signal_handlers_failed(watcher.error());
    return 1;
  }
  if (auto started = (*watcher)->start(save_terminal_attributes(), flag); !started) {
    log_signal_handlers_failed(started.error());
    return 1;
  }
  auto result = dispatch(std::move(command), std::move(flag));
  if (result) return *result;
  log_command_failed(result.error().to_string());
  return exit_status_of(result.error());
}

int run_main(int argc, char** argv) {
  prepare_process();
  // TLS needs no provider set-up: OpenSSL 3 initialises itself on first use.

  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto parsed = parse_command_line(args);
  if (auto* exit = std::get_if<CliExit>(&parsed)) {
    print(exit->text, exit->to_stderr);
    return exit->status;
  }
  Cli cli = std::get<Cli>(std::move(parsed));

  // The commands run on this thread and on the tasks they start; there is
  // no separate runtime to build.
  if (auto checked = commands::self_check(cli.command); !checked) {
    print(checked.error().to_string() + "\n", true);
    return exit_status_of(checked.error());
  }
  // A state directory that does not exist yet (a new one for prepare, or a
  // mistyped one) is made for the log file; a command that ends with an
  // error leaves no trace of it, so the operator finds nothing made by a
  // refused command. A command that ends with a status of its own (prepare
  // with questions still open) keeps what it wrote.
  const bool has_state = !std::holds_alternative<StatusArgs>(cli.command) &&
                         !std::holds_alternative<ReportArgs>(cli.command);
  const auto made = has_state ? first_missing_folder(state_dir_of(cli.command)) : std::nullopt;
  auto remove_made = [&made] {
    std::error_code ec;
    if (made) std::filesystem::remove_all(*made, ec);
  };
  if (auto logging = init_logging(cli.log_format, cli.log_level, cli.command); !logging) {
    remove_made();
    print("cannot initialize logging: " + logging.error() + "\n", true);
    return 1;
  }
  for (const std::string_view line : commands::self_check_not_checked(cli.command)) log_self_check_gap(line);
  raise_open_file_limit();
  bool refused = false;
  const Dispatcher dispatch = [&refused](CliCommand command, orchestrator::ShutdownFlag flag) {
    auto result = commands::dispatch_command(std::move(command), std::move(flag));
    refused = !result;
    return result;
  };
  const std::uint8_t status = main_async(std::move(cli.command), dispatch);
  if (refused) remove_made();
  return status;
}

}  // namespace migrate::cli
