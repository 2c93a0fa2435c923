// The error of a whole command; it decides the process exit status.
//
//   State    a state database error, its own text          exit 1 (2 when the database is not found)
//   Run      a run error, its display                      exit 130 when interrupted, else 1
//   Io       an operating-system I/O error, its text       exit 1
//   Usage    the message as is: the invocation or an input file must change   exit 2
//   Failed   the message as is: a step failed for an outside reason           exit 1
//   Mapping  the message as is: building the mapping engine failed            exit 1
//
// with_context builds a Failed error "{context}: {cause}" from the error of
// another component, one overload per error type the command drivers wrap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "migrate/orchestrator/run_error.h"
#include "model/error.h"
#include "state/state_error.h"
#include "v016/trc/error.h"
#include "v1/trc/error.h"

namespace migrate {

class CommandError {
 public:
  enum class Kind { State = 0, Run = 1, Io = 2, Usage = 3, Failed = 4, Mapping = 5 };

  CommandError(state::StateError e) : kind_(Kind::State), payload_(std::move(e)) {}  // NOLINT: conversion
  CommandError(orchestrator::RunError e) : kind_(Kind::Run), payload_(std::move(e)) {}             // NOLINT: conversion
  CommandError(std::error_code e) : kind_(Kind::Io), payload_(e) {}                  // NOLINT: conversion

  static CommandError usage(std::string message) { return CommandError(Kind::Usage, std::move(message)); }
  static CommandError failed(std::string message) { return CommandError(Kind::Failed, std::move(message)); }
  static CommandError mapping(std::string message) { return CommandError(Kind::Mapping, std::move(message)); }
  // Failed with "{context}: {the error's display text}".
  static CommandError with_context(std::string_view context, std::string message);
  static CommandError with_context(std::string_view context, v1::trc::Error error);
  static CommandError with_context(std::string_view context, v016::trc::Error error);
  static CommandError with_context(std::string_view context, model::Error error);
  // An I/O error from the current errno value.
  static CommandError from_errno(int err) { return CommandError(std::error_code(err, std::system_category())); }

  Kind kind() const { return kind_; }
  // REQUIRES: kind() == Kind::Run.
  const orchestrator::RunError& run_error() const { return std::get<orchestrator::RunError>(payload_); }

  std::string to_string() const;

  using Payload = std::variant<state::StateError, orchestrator::RunError, std::error_code, std::string>;
  const Payload& payload() const { return payload_; }

 private:
  CommandError(Kind kind, std::string message) : kind_(kind), payload_(std::move(message)) {}
  Kind kind_;
  Payload payload_;
};

// 2 for Usage and for a state database that is not found, 130 for a Run
// error that is the shutdown interruption, 1 for everything else.
std::uint8_t exit_status_of(const CommandError& error);

}  // namespace migrate
