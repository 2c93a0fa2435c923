// The wrapper every task body runs inside: it calls the body with the task's
// stop token (or with nothing, when the body takes no arguments) and turns
// the way it ended into a result. Used by rt::Task and rt::TaskSet.
#pragma once

#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>

#include "rt/cancelled.h"
#include "rt/join_error.h"

namespace rt::detail {

template <class F>
constexpr bool kTakesStopToken = std::is_invocable_v<F&, std::stop_token>;

template <class F, bool = kTakesStopToken<F>>
struct TaskValueOf {
  using type = std::invoke_result_t<F&, std::stop_token>;
};
template <class F>
struct TaskValueOf<F, false> {
  using type = std::invoke_result_t<F&>;
};

// What a task body returns: the task's T.
template <class F>
using TaskValue = typename TaskValueOf<F>::type;

// Runs `body` and records how it ended: its value; rt::Cancelled as
// cancelled; any other escaping exception as a panic, with the message of a
// std::exception (what()) or of a thrown string, and without one otherwise.
// `body` is moved in and destroyed before this returns, so whatever it owns
// (permits, channel ends) is given back before the result is published.
template <class T, class F>
std::expected<T, JoinError> run_task_body(F body, std::stop_token st, TaskId id) {
  try {
    F local = std::move(body);
    if constexpr (std::is_void_v<T>) {
      if constexpr (kTakesStopToken<F>) std::invoke(local, st);
      else std::invoke(local);
      return {};
    } else {
      if constexpr (kTakesStopToken<F>) return std::invoke(local, st);
      else return std::invoke(local);
    }
  } catch (const Cancelled&) {
    return std::unexpected(JoinError::cancelled(id));
  } catch (const std::exception& e) {
    return std::unexpected(JoinError::panicked(id, std::string(e.what())));
  } catch (const std::string& s) {
    return std::unexpected(JoinError::panicked(id, s));
  } catch (const char* s) {
    return std::unexpected(JoinError::panicked(id, std::string(s != nullptr ? s : "")));
  } catch (...) {
    return std::unexpected(JoinError::panicked(id, std::nullopt));
  }
}

}  // namespace rt::detail
