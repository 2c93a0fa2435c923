#include "migrate/prepare/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "mapping/answers_file.h"
#include "mapping/issue.h"

namespace migrate::prepare {

namespace {

std::string report_io_error(const std::filesystem::path& path, int error) {
  return fmt::format("{}: {}", path.string(), std::error_code(error, std::generic_category()).message());
}

std::expected<void, std::string> replace_report_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::path temp = path;
  temp.replace_extension("tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(report_io_error(temp, errno));
  const auto fail = [&](int error) {
    ::close(fd);
    return std::unexpected(report_io_error(temp, error));
  };
  if (::fchmod(fd, 0600) != 0) return fail(errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) return std::unexpected(report_io_error(temp, errno));
  if (::rename(temp.c_str(), path.c_str()) != 0) return std::unexpected(report_io_error(path, errno));
  return {};
}

}  // namespace

std::string prepare_report_text(const mapping::prompts::PrepareOutcome& outcome) {
  std::string text = "tarnwick-migrate prepare report\n";
  text += mapping::prompts::render_summary(outcome);
  if (!outcome.plan.dropped.empty()) {
    text += "\nDropped objects:\n";
    for (const auto& dropped : outcome.plan.dropped)
      text += fmt::format("  {}\n", mapping::display(mapping::ObjectRef{dropped.id, dropped.kind}));
  }
  text += "\nChanges:\n";
  for (const auto& issue : outcome.plan.issues) text += fmt::format("  {}\n", mapping::issue_text(issue));
  return text;
}

std::expected<void, std::string> write_prepare_outputs(const std::filesystem::path& state_dir,
                                                       const mapping::LoadedEngine& engine,
                                                       const mapping::Answers& answers,
                                                       const mapping::prompts::PrepareOutcome& outcome) {
  std::error_code ec;
  std::filesystem::create_directories(state_dir, ec);
  if (ec) return std::unexpected(fmt::format("{}: {}", state_dir.string(), ec.message()));
  std::vector<mapping::PromptUse> uses;
  for (const auto& question : outcome.plan.prompts)
    uses.push_back({question.prompt, question.object, question.context, question.defaults});
  if (auto written = mapping::write_answers(answers, state_dir / "answers.toml", engine.catalogue(), uses); !written)
    return std::unexpected(written.error().to_string());
  return replace_report_file(state_dir / "prepare-report.txt", prepare_report_text(outcome));
}

}  // namespace migrate::prepare
