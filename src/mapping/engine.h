// The settings mapping engine of a run: converts settings (registry) objects
// between the version 0.16 and version 1 schemas by the built-in rules and
// the operator's answers. The run context holds the run's engine and hands
// it to the steps that convert settings (the settings copy, the search for
// stock spam filter tags the converted settings lack).
//
// Only the handle is declared here: the engine's loading and operations
// come with the engine itself, as implementations of this interface.
#pragma once

namespace mapping {

class Engine {
 public:
  virtual ~Engine() = 0;

 protected:
  Engine() = default;
  Engine(const Engine&) = default;
  Engine& operator=(const Engine&) = default;
};

inline Engine::~Engine() = default;

}  // namespace mapping
