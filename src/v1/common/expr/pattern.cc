#include "v1/common/expr/pattern.h"

#include <re2/re2.h>

namespace v1::common::expr {

struct Pattern::Engine {
  explicit Engine(std::string_view text, const RE2::Options& options) : re(text, options) {}
  RE2 re;
};

Pattern::Pattern(std::string text, std::unique_ptr<Engine> engine)
    : text_(std::move(text)), engine_(std::move(engine)) {}

Pattern::~Pattern() = default;

std::expected<std::shared_ptr<const Pattern>, std::string> Pattern::compile(std::string_view text) {
  RE2::Options options;  // default limits; errors come back as values, not log lines
  options.set_log_errors(false);
  auto engine = std::make_unique<Engine>(text, options);
  if (!engine->re.ok()) return std::unexpected(engine->re.error());
  return std::shared_ptr<const Pattern>(new Pattern(std::string(text), std::move(engine)));
}

bool Pattern::search(std::string_view subject) const {
  return RE2::PartialMatch(subject, engine_->re);
}

}  // namespace v1::common::expr
