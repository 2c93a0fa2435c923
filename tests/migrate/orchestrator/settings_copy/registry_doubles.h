// Doubles for the settings copy: a source that lists settings objects page
// by page, a target whose registry writes can be refused, and a harness
// that runs the copy over the small mapping engine of the conversion
// fixtures (tests/fixtures/mapping/convert).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapping/engine_fixture.h"
#include "migrate/orchestrator/fakes.h"
#include "migrate/orchestrator/settings_copy/copy_settings.h"
#include "migrate/settings_conversion/settings_context.h"

namespace tw::testing {

class RegistrySource : public FakeSource {
 public:
  // Kinds in listing order, each with its objects in ascending id order.
  std::vector<std::pair<std::string, std::vector<model::RegistryObject>>> kinds;
  std::vector<model::RegistryRef> unreadable;
  std::vector<model::RegistryCounter> counters;
  std::vector<std::string> page_calls;

  model::Result<std::vector<std::string>> registry_kinds() override {
    if (auto e = injected("registry_kinds")) return std::unexpected(*e);
    std::vector<std::string> out;
    for (const auto& [kind, objects] : kinds)
      if (!objects.empty()) out.push_back(kind);
    return out;
  }
  model::Result<model::RegistryListing> registry_page(const std::string& kind, std::optional<uint64_t> after,
                                                      uint64_t page_size) override {
    if (auto e = injected("registry_page")) return std::unexpected(*e);
    page_calls.push_back(kind + "@" + (after ? std::to_string(*after) : "-"));
    model::RegistryListing page;
    if (!after) page.unreadable = unreadable;
    for (const auto& [name, objects] : kinds) {
      if (name != kind) continue;
      for (const auto& object : objects) {
        if (after && (!object.id || *object.id <= *after)) continue;
        if (page.objects.size() >= std::max<uint64_t>(page_size, 1)) break;
        page.objects.push_back(object);
      }
    }
    return page;
  }
  model::Result<std::vector<model::RegistryCounter>> registry_id_counters() override { return counters; }

  void put(const std::string& kind, std::vector<model::RegistryObject> objects) {
    for (auto& [name, list] : kinds)
      if (name == kind) {
        list = std::move(objects);
        return;
      }
    kinds.emplace_back(kind, std::move(objects));
  }
};

class RegistryTarget : public FakeTarget {
 public:
  // Sizes of the registry writes, in order.
  std::vector<std::size_t> write_sizes;
  // Answers a write with an error instead of writing (none: write).
  std::function<std::optional<model::Error>(const std::vector<model::RegistryObject>&)> refuse_write;
  std::vector<model::RegistryRef> deleted;
  std::vector<model::RegistryCounter> raised;

  model::Result<std::vector<model::ReportItem>> write_registry(const std::vector<model::RegistryObject>& objects) override {
    write_sizes.push_back(objects.size());
    if (refuse_write)
      if (auto e = refuse_write(objects)) return std::unexpected(*e);
    return FakeTarget::write_registry(objects);
  }
  model::Result<void> delete_registry(const std::vector<model::RegistryRef>& refs) override {
    std::lock_guard lock(mutex);
    for (const auto& r : refs) {
      registry.erase({r.kind, r.id});
      deleted.push_back(r);
    }
    return {};
  }
  model::Result<void> raise_registry_id_counters(const std::vector<model::RegistryCounter>& counters) override {
    raised.insert(raised.end(), counters.begin(), counters.end());
    return {};
  }
};

// The forward settings context over the conversion fixtures' engine, with
// the global questions and (unless `complete_singletons`) the completion of
// singletons left out.
inline migrate::settings_conversion::SettingsContext fixture_settings_context(bool complete_singletons = false) {
  static const std::shared_ptr<mapping::LoadedEngine> engine = mapping::testing::fixture_engine("convert");
  mapping::ConvertOptions options;
  options.skip_global_questions = true;
  options.skip_singleton_completion = !complete_singletons;
  options.skip_normalisation = true;
  mapping::Answers answers;
  // The question that comes with completed singletons.
  answers.global[mapping::PromptId::changed_defaults] = {{"policy", "pin"}};
  return migrate::settings_conversion::SettingsContext::new_forward(engine, std::move(answers), options);
}

struct RegistryHarness : Harness {
  std::shared_ptr<RegistrySource> registry_source = std::make_shared<RegistrySource>();
  std::shared_ptr<RegistryTarget> registry_target = std::make_shared<RegistryTarget>();
  bool complete_singletons = false;

  RegistryHarness() {
    source = registry_source;
    target = registry_target;
  }

  // A context of a new run whose engine carries the fixture settings context.
  std::shared_ptr<migrate::orchestrator::Context> run_context(
      migrate::orchestrator::RunSettings settings = test_settings()) {
    auto started = state->start_run(settings.mode).await_reply();
    if (!started) throw std::runtime_error(started.error().to_string());
    auto h = handles();
    h.engine = std::make_shared<migrate::settings_conversion::SettingsEngine>(fixture_settings_context(complete_singletons));
    return std::make_shared<migrate::orchestrator::Context>(std::move(settings), started->run_id, started->interrupted,
                                                            std::move(h));
  }
};

// `count` AcmeProvider objects with ids first, first + 1, ...
inline std::vector<model::RegistryObject> acme_providers(uint64_t first, uint64_t count) {
  std::vector<model::RegistryObject> out;
  for (uint64_t i = 0; i < count; ++i)
    out.push_back({"AcmeProvider", first + i, {{"directory", "https://acme.example/" + std::to_string(first + i)}}});
  return out;
}

}  // namespace tw::testing
