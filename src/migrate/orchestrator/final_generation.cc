#include "migrate/orchestrator/final_generation.h"

#include <algorithm>

#include <fmt/format.h>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/finalize.h"
#include "migrate/orchestrator/state_call.h"

namespace migrate::orchestrator::global {

std::optional<FinalGeneration> FinalGeneration::parse(std::string_view text) {
  if (text.size() < 5) return std::nullopt;
  if (text.starts_with("open ")) {
    std::string_view rest = text.substr(5);
    const auto space = rest.find(' ');
    if (space == std::string_view::npos || space == 0) return std::nullopt;
    auto generation = finalize::parse_signed(rest.substr(0, space));
    auto run = finalize::parse_signed(rest.substr(space + 1));
    if (!generation || !run) return std::nullopt;
    return FinalGeneration{Open{*generation, *run}};
  }
  if (text.starts_with("done ")) {
    auto generation = finalize::parse_signed(text.substr(5));
    if (!generation) return std::nullopt;
    return FinalGeneration{Done{*generation}};
  }
  return std::nullopt;
}

std::string FinalGeneration::format() const {
  if (const auto* open = std::get_if<Open>(&value)) return fmt::format("open {} {}", open->generation, open->run_id);
  return fmt::format("done {}", std::get<Done>(value).generation);
}

int64_t choose_generation(const std::optional<std::string>& stored, int64_t run_id,
                          const std::vector<int64_t>& current_runs) {
  if (!stored) return run_id;
  auto parsed = FinalGeneration::parse(*stored);
  if (!parsed) return run_id;
  const auto* open = std::get_if<FinalGeneration::Open>(&parsed->value);
  if (open == nullptr) return run_id;
  const bool resumed = open->run_id == run_id ||
                       std::find(current_runs.begin(), current_runs.end(), open->run_id) != current_runs.end();
  return resumed ? open->generation : run_id;
}

std::expected<void, RunError> copy_final_global_data(Context& ctx, std::stop_token st) {
  auto stored = await_state(ctx.state->meta(state::MetaKey::FinalGeneration), st);
  if (!stored) return std::unexpected(std::move(stored.error()));
  const int64_t generation = choose_generation(*stored, ctx.run_id, ctx.interrupted_runs);
  const std::string open = FinalGeneration{FinalGeneration::Open{generation, ctx.run_id}}.format();
  if (auto w = await_state(ctx.state->set_meta(state::MetaKey::FinalGeneration, open), st); !w) return w;
  if (auto c = ctx.steps->copy_global_data(ctx, true, st); !c) return c;
  const std::string done = FinalGeneration{FinalGeneration::Done{generation}}.format();
  return await_state(ctx.state->set_meta(state::MetaKey::FinalGeneration, done), st);
}

}  // namespace migrate::orchestrator::global
