// The run and verify drivers: the checks of what the operator prepared, the
// state directory, the stores, and the hand-over to the run loop or to the
// verification, each step in its order so that the first failure leaves
// everything after it untouched.
#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "migrate/category_selection.h"
#include "migrate/cli/tuning_settings.h"
#include "migrate/commands/drivers.h"
#include "migrate/commands/final_report.h"
#include "migrate/commands/run_handover.h"
#include "migrate/mapping_engine.h"
#include "migrate/orchestrator/verify/driver.h"
#include "migrate/orchestrator/verify/settings_rules.h"
#include "source_v016/source_v016.h"
#include "source_v1/comparison_rules.h"
#include "source_v1/source_v1.h"
#include "target_v1/target_v1.h"
#include "platform/log/log.h"
#include "state/lock.h"

namespace migrate::commands {
namespace {

stores::PathMap ordered(const std::vector<cli::PathMap>& entries) {
  return stores::order_path_map(stores::PathMap(entries.begin(), entries.end()));
}

std::string_view status_name(state::RunStatus status) {
  return state::EnumNames<state::RunStatus>::names[static_cast<std::size_t>(status)];
}

std::string verify_line(const RunOutcome::Verification& v) {
  return fmt::format("verify: {} accounts checked, {} mismatches, {} not explained by earlier reports ({})\n",
                     v.accounts, v.mismatches, v.unexplained, status_name(v.status));
}

constexpr std::string_view kRunTarget = "migrate::commands::run";

}  // namespace

BlobMode choose_blob_mode(const prepare::Answers& answers, bool source_blobs_in_data_store) {
  std::optional<std::string> mode;
  const auto answer = answers.globals.find("blob_store");
  const bool answered = answer != answers.globals.end();
  if (answered && answer->second.is_object()) {
    const auto field = answer->second.find("mode");
    if (field != answer->second.end() && field->is_string()) mode = field->get<std::string>();
  }
  if (source_blobs_in_data_store) {
    if (answered && mode != "copy") {
      platform::log::warn(kRunTarget, "the v0.16 blobs are stored in the data store and cannot be shared with v1; they are copied");
    }
    return BlobMode::Copy;
  }
  return mode == "copy" ? BlobMode::Copy : BlobMode::Shared;
}

void warn_root_without_owner(bool owner_given) {
  if (owner_given || ::geteuid() != 0 || !platform::log::enabled(platform::log::Level::Warn)) return;
  platform::log::warn(kRunTarget,
                      "running as root without --owner: files created for the target will be owned by root and a v1 "
                      "container running as uid 2000 may not be able to open them");
}

std::expected<prepare::Answers, CommandError> DriverComponents::require_answers(const std::filesystem::path& state) const {
  return prepare::require_answers(state);
}

std::expected<void, CommandError> DriverComponents::check_answers_edition(const prepare::Answers& answers) const {
  return prepare::check_answers_edition(answers);
}

std::expected<std::shared_ptr<mapping::Engine>, CommandError> DriverComponents::build_mapping_engine(
    const prepare::Answers& answers) const {
  return migrate::build_mapping_engine(answers);
}

std::expected<void, CommandError> DriverComponents::confirm_stopped_nodes(bool yes) const {
  return commands::confirm_stopped_nodes(yes, false);
}

std::expected<RunOutcome, CommandError> DriverComponents::run_loop(RunRequest request) const {
  return hand_over_run(std::move(request));
}

// The verify command's pass: the version 0.16 source against the version 1
// target read through the version 1 source adapter.
std::expected<RunOutcome::Verification, CommandError> DriverComponents::run_verification(const RunRequest& request,
                                                                                         bool full,
                                                                                         std::uint8_t percent) const {
  auto v1_target = std::dynamic_pointer_cast<target_v1::TargetV1>(request.stores.target);
  if (!v1_target || !request.stores.source) {
    return std::unexpected(CommandError::failed("the verification needs the v0.16 source and the v1 target"));
  }
  source_v1::SourceV1 reader(v1_target->store());
  orchestrator::verify::VerifySettings settings;
  settings.retry = request.settings.retry;
  if (request.settings.progress_interval.count() > 0) settings.progress_interval = request.settings.progress_interval;
  settings.run = request.settings;
  settings.categories = request.settings.categories;
  settings.full = full;
  settings.sample_percent = percent;
  settings.final_run = false;
  orchestrator::verify::VerifyHandles handles{request.stores.source.get(), &reader, request.db, request.engine,
                                              request.shutdown,
                                              orchestrator::verify::settings_rules_of(request.engine),
                                              source_v1::comparison_rules()};
  auto summary = orchestrator::verify::run_verification(std::move(settings), handles);
  if (!summary) return std::unexpected(CommandError(std::move(summary.error())));
  RunOutcome::Verification out;
  out.status = summary->status;
  out.accounts = summary->accounts_checked;
  out.mismatches = summary->mismatches;
  out.unexplained = summary->unexplained;
  out.run_id = summary->run_id;
  return out;
}

void DriverComponents::print(const std::string& text) const {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::uint8_t run_exit_status(const RunOutcome& outcome) {
  if (outcome.status == state::RunStatus::Interrupted) return 130;
  const bool verified = !outcome.verification || outcome.verification->status == state::RunStatus::Ok;
  return outcome.status == state::RunStatus::Ok && verified ? 0 : 1;
}

std::string run_summary(const RunOutcome& outcome, const std::filesystem::path& state_dir) {
  std::string text = fmt::format("run {}: {} ({})\n", outcome.run_id, status_name(outcome.status), outcome.stats_json);
  if (outcome.error) text += fmt::format("error: {}\n", *outcome.error);
  if (outcome.verification) {
    text += verify_line(*outcome.verification);
    if (outcome.verification->status == state::RunStatus::Interrupted) {
      text += "finalize completed but verification was interrupted: the final run is not marked done. Run --final again.\n";
    } else if (outcome.verification->status == state::RunStatus::Failed) {
      text +=
          "finalize completed but verification failed: the final run is not marked done. Fix the reported mismatches "
          "(tarnwick-migrate report --severity verify) and run --final again.\n";
    }
  }
  // A whole account that failed is one error row: it is named as an account,
  // not counted among the objects.
  const std::uint64_t accounts = std::min(outcome.failed_accounts, outcome.failed_objects);
  const std::uint64_t objects = outcome.failed_objects - accounts;
  if (accounts > 0) {
    text += fmt::format("accounts failed: {}; list them with: tarnwick-migrate report --state {} --run {} --severity error\n",
                        accounts, state_dir.string(), outcome.run_id);
  }
  if (objects > 0) {
    text += fmt::format("{} objects could not be copied; list them with: tarnwick-migrate report --state {} --run {} --severity error\n",
                        objects, state_dir.string(), outcome.run_id);
  }
  if (outcome.settings_not_copied > 0) {
    text += fmt::format("{} settings objects not copied; they stay in the v0.16 store only\n",
                        outcome.settings_not_copied);
  }
  return text;
}

CommandResult run_command(cli::RunArgs args, orchestrator::ShutdownFlag shutdown, const DriverComponents& parts) {
  const std::filesystem::path& state_dir = args.state_args.state;
  auto answers = parts.require_answers(state_dir);
  if (!answers) return std::unexpected(std::move(answers.error()));
  if (auto edition = parts.check_answers_edition(*answers); !edition) return std::unexpected(std::move(edition.error()));

  auto recorded = answers_categories(answers->globals);
  if (!recorded) return std::unexpected(CommandError::usage(recorded.error()));
  auto categories = select_categories(*recorded, args.categories);
  if (!categories) return std::unexpected(CommandError::usage(categories.error()));

  orchestrator::RunSettings settings;
  settings.apply_tuning(cli::tuning_settings(args.tuning, cli::available_cpus()));
  settings.categories = *categories;
  settings.mode = args.final_run ? state::RunMode::Final : state::RunMode::Incremental;
  settings.allow_errors = args.allow_errors;
  settings.allow_mass_removal = args.allow_mass_removal;
  settings.force_after_final = args.force_after_final;
  settings.verify_full = args.verify_full;
  settings.final_observation = std::chrono::seconds(args.final_observation);
  settings.progress_interval = std::chrono::seconds(args.progress_interval);

  auto engine = parts.build_mapping_engine(*answers);
  if (!engine) return std::unexpected(std::move(engine.error()));

  if (args.final_run) {
    auto prompt = shutdown.prompt_guard();
    if (auto confirmed = parts.confirm_stopped_nodes(args.yes); !confirmed) {
      return std::unexpected(std::move(confirmed.error()));
    }
  }

  warn_root_without_owner(args.owner.has_value());

  const stores::PathMap source_map = ordered(args.source_args.path_map);
  const stores::PathMap target_map = ordered(args.target_path_map);
  auto identity = stores::store_identity({args.source_args.source, args.target, source_map});
  if (!identity) return std::unexpected(std::move(identity.error()));
  settings.source_def_hash = identity->source_def_hash;
  settings.target_def_hash = identity->target_def_hash;
  settings.source_store = identity->source_location;

  // A target location that cannot hold a v1 store is refused before the
  // state database is opened or made.
  if (auto fits = adapters::check_target_location(args.target, target_map); !fits) {
    return std::unexpected(std::move(fits.error()));
  }

  auto db = state::lock_state_dir(state_dir);
  if (!db) return std::unexpected(CommandError(std::move(db.error())));

  auto opened = adapters::open_target_v1({args.source_args.source, source_map, args.target, target_map}, &*db,
                                         identity->target_def_hash, parts);
  if (!opened) return std::unexpected(std::move(opened.error()));

  bool blobs_in_data_store = true;
  if (opened->source) {
    auto blob_settings = source_v016::read_blob_settings(opened->source->current_store());
    blobs_in_data_store = !blob_settings || !*blob_settings ||
                          (*blob_settings)->variant == v016::registry::schema::BlobStore::kDefault;
  }
  const BlobMode blob_mode = choose_blob_mode(*answers, blobs_in_data_store);
  platform::log::info(kRunTarget, "run",
                      {{"state", state_dir.string()},
                       {"source", args.source_args.source.string()},
                       {"target", args.target.string()},
                       {"categories", model::Category::join_names(settings.categories)},
                       {"blob_mode", blob_mode == BlobMode::Copy ? "Copy" : "Shared"},
                       {"edition", "enterprise"},
                       {"concurrency", settings.write_slots}});

  const std::shared_ptr<model::Target> target = opened->target;
  RunRequest request{std::move(settings), blob_mode, &*db, std::move(*engine), &*answers, std::move(*opened), shutdown};
  auto outcome = parts.run_loop(std::move(request));
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  const std::string summary = run_summary(*outcome, state_dir);
  parts.print(summary);
  const std::uint8_t status = run_exit_status(*outcome);
  if (args.final_run && status == 0) {
    final_report::FinishedRun finished{outcome->run_id, outcome->interrupted_runs,
                                       outcome->verification ? outcome->verification->run_id : std::nullopt};
    auto present = [target](std::uint32_t account, model::Collection collection, const std::vector<std::uint32_t>& ids) {
      return target->present_ids(account, collection, ids);
    };
    auto written = final_report::write_final_report(state_dir, summary, finished, present);
    if (!written) {
      platform::log::warn("migrate::commands::run",
                          fmt::format("the final run completed, but {} could not be written; list the outstanding rows "
                                      "with tarnwick-migrate report",
                                      final_report::kFileName),
                          {{"error", written.error().to_string()}});
      parts.print(fmt::format("\n{}\n", final_report::cutover_checklist()));
    } else if (*written) {
      parts.print(fmt::format("\n{}\nThe final report is in {}.\n", final_report::cutover_checklist(),
                              (state_dir / final_report::kFileName).string()));
    }
  }
  return status;
}

CommandResult verify_command(cli::VerifyArgs args, orchestrator::ShutdownFlag shutdown, const DriverComponents& parts) {
  const std::filesystem::path& state_dir = args.state_args.state;
  auto answers = parts.require_answers(state_dir);
  if (!answers) return std::unexpected(std::move(answers.error()));
  if (auto edition = parts.check_answers_edition(*answers); !edition) return std::unexpected(std::move(edition.error()));

  auto db = state::lock_state_dir(state_dir);
  if (!db) return std::unexpected(CommandError(std::move(db.error())));
  auto recorded = db->meta(state::MetaKey::Categories).await_reply();
  if (!recorded) return std::unexpected(CommandError(std::move(recorded.error())));
  model::CategorySet categories = 0;
  if (*recorded) {
    for (std::string_view rest = **recorded; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      const std::string_view name = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      auto category = model::Category::from_name(name);
      if (!category) {
        return std::unexpected(CommandError::usage(fmt::format(
            "the categories recorded in the state database are invalid: unknown category {}", name)));
      }
      categories |= category->bit();
    }
  } else {
    auto answered = answers_categories(answers->globals);
    if (!answered) return std::unexpected(CommandError::usage(answered.error()));
    categories = *answered;
  }

  const stores::PathMap source_map = ordered(args.source_args.path_map);
  const stores::PathMap target_map = ordered(args.target_path_map);
  auto opened = adapters::open_target_v1({args.source_args.source, source_map, args.target, target_map}, nullptr,
                                         std::nullopt, parts);
  if (!opened) return std::unexpected(std::move(opened.error()));
  auto engine = parts.build_mapping_engine(*answers);
  if (!engine) return std::unexpected(std::move(engine.error()));

  orchestrator::RunSettings settings;
  settings.apply_tuning(cli::tuning_settings(args.tuning, cli::available_cpus()));
  settings.categories = categories;
  settings.mode = state::RunMode::Verify;
  settings.progress_interval = std::chrono::seconds(args.progress_interval);
  const std::uint8_t percent = args.sample > 100 ? 100 : args.sample;
  platform::log::info(kRunTarget, "verify",
                      {{"state", (state_dir / state::sqlite::DATABASE_FILE).string()},
                       {"scope", args.full ? std::string("Full") : fmt::format("Sample {{ percent: {} }}", percent)}});
  RunRequest request{std::move(settings), BlobMode::Copy, &*db, std::move(*engine), &*answers, std::move(*opened),
                     shutdown};
  auto verification = parts.run_verification(request, args.full, percent);
  if (!verification) return std::unexpected(std::move(verification.error()));
  parts.print(verify_line(*verification));
  switch (verification->status) {
    case state::RunStatus::Ok: return 0;
    case state::RunStatus::Interrupted: return 130;
    default: return 1;
  }
}

CommandResult run_command(cli::RunArgs args, orchestrator::ShutdownFlag shutdown) {
  return run_command(std::move(args), std::move(shutdown), DriverComponents());
}

CommandResult verify_command(cli::VerifyArgs args, orchestrator::ShutdownFlag shutdown) {
  return verify_command(std::move(args), std::move(shutdown), DriverComponents());
}

}  // namespace migrate::commands
