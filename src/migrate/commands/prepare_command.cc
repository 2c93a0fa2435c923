// The prepare command: converts the source's settings objects with the
// mapping engine, settles the open questions with the operator (or only
// checks the answers on file with --non-interactive), and writes
// "answers.toml" and "prepare-report.txt". It opens no state database and
// takes no lock.
#include <unistd.h>

#include <iostream>

#include <fmt/format.h>

#include "mapping/prompts/dialog.h"
#include "mapping/prompts/line_input.h"
#include "migrate/commands.h"
#include "migrate/commands/prepare.h"
#include "migrate/commands/drivers.h"
#include "migrate/mapping_engine.h"
#include "migrate/orchestrator/retry.h"
#include "migrate/prepare/answers.h"
#include "migrate/prepare/outputs.h"
#include "platform/log/log.h"
#include "source_v016/source_v016.h"

namespace migrate::commands {

namespace {

constexpr std::string_view kPrepareLogTarget = "migrate::commands::run";
constexpr std::string_view kNeedsTerminal =
    "prepare is interactive and needs a terminal. Run it with a TTY attached: `docker run -it ...` or `docker "
    "compose run --rm migrate prepare` with Docker, `kubectl run -it ...` or `kubectl exec -it ...` with "
    "Kubernetes. Use `prepare --non-interactive` to only validate an existing answers.toml.";
constexpr uint64_t kPrepareListingPage = 1000;

mapping::SourceObject prepare_source_object(model::RegistryObject object) {
  std::string kind = object.kind.starts_with("x:") ? std::move(object.kind) : "x:" + object.kind;
  return {object.id ? mapping::ObjectId::numeric(*object.id) : mapping::ObjectId::singleton(), std::move(kind),
          std::move(object.body)};
}

std::expected<void, CommandError> print_prepare_text(std::string_view text) {
  std::cout << text;
  std::cout.flush();
  if (!std::cout) return std::unexpected(CommandError(std::make_error_code(std::errc::io_error)));
  return {};
}

}  // namespace

CommandResult prepare_command(cli::PrepareArgs args, orchestrator::ShutdownFlag shutdown) {
  if (!args.non_interactive && !(::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)))
    return std::unexpected(CommandError::usage(std::string(kNeedsTerminal)));
  return prepare_with_engine(std::move(args), std::move(shutdown), load_builtin_mapping_engine());
}

CommandResult prepare_with_engine(cli::PrepareArgs args, orchestrator::ShutdownFlag shutdown,
                                  std::expected<std::shared_ptr<mapping::LoadedEngine>, CommandError> engine) {
  if (!args.non_interactive && !(::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)))
    return std::unexpected(CommandError::usage(std::string(kNeedsTerminal)));
  std::optional<orchestrator::PromptGuard> prompt(shutdown.prompt_guard());
  const std::filesystem::path& state_dir = args.state_args.state;

  if (!engine) return std::unexpected(std::move(engine.error()));
  auto loaded = prepare::existing_answers(state_dir);
  if (!loaded) return std::unexpected(CommandError::usage(loaded.error().to_string()));
  if (auto edition = prepare::check_answers_edition(*loaded); !edition) return std::unexpected(std::move(edition.error()));
  mapping::Answers answers = std::move(loaded->answers);
  answers.global.erase(mapping::PromptId::edition);

  const auto path_map =
      stores::order_path_map(stores::PathMap(args.source_args.path_map.begin(), args.source_args.path_map.end()));
  auto source = adapters::open_source_v016(args.source_args.source, path_map);
  if (!source) return std::unexpected(std::move(source.error()));
  auto listed = orchestrator::retry::with_retry(
      orchestrator::retry::RetryPolicy{}, [&] { return (*source)->registry_objects(kPrepareListingPage); },
      std::stop_token());
  if (!listed)
    return std::unexpected(CommandError::failed(
        fmt::format("{}: {}", model::error_class_text(listed.error().error_class()), listed.error().message())));

  mapping::prompts::PrepareInput input;
  input.engine = engine->get();
  for (auto& object : *listed) input.objects.push_back(prepare_source_object(std::move(object)));
  platform::log::info(kPrepareLogTarget, "prepare",
                      {{"source", args.source_args.source.string()},
                       {"state", state_dir.string()},
                       {"objects", static_cast<uint64_t>(input.objects.size())},
                       {"unreadable", static_cast<uint64_t>(input.unreadable.size())}});

  auto blob_settings = source_v016::read_blob_settings((*source)->current_store());
  input.options.external_blob_store =
      blob_settings && *blob_settings && (*blob_settings)->variant != v016::registry::schema::BlobStore::kDefault;
  if (!input.options.external_blob_store) answers.global.erase(mapping::PromptId::blob_store);

  mapping::prompts::PrepareOutcome outcome;
  if (args.non_interactive) {
    outcome = mapping::prompts::validate_answers(input, answers);
    prompt.reset();
    (void)print_prepare_text(mapping::prompts::render_summary(outcome));
  } else {
    mapping::prompts::StdinAnswerInput lines;
    auto dialog = mapping::prompts::run_prepare_dialog(input, answers, lines, std::cout);
    prompt.reset();
    if (!dialog) {
      if (dialog.error().kind == mapping::prompts::DialogError::Kind::io)
        return std::unexpected(CommandError(dialog.error().code));
      return std::unexpected(CommandError::failed(dialog.error().message));
    }
    if (dialog->declined) {
      (void)print_prepare_text("Nothing was written.\n");
      return 1;
    }
    outcome = std::move(dialog->outcome);
  }
  if (auto written = prepare::write_prepare_outputs(state_dir, **engine, answers, outcome); !written)
    return std::unexpected(CommandError::failed(written.error()));
  return prepare::plan_is_complete(outcome) ? 0 : 1;
}

}  // namespace migrate::commands
