// The function map of the version 0.16 Sieve compiler: function names to
// (identifier, argument count), and the operations of the built-in
// functions by identifier.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "v016/sieve/variable.h"

namespace generic::email::mime {
struct ParsedMessage;
}

namespace v016::sieve {

// What a function sees of the message being filtered. The script runner
// fills it; outside a message there is no message and no variable.
struct Context {
  // An index into the message's parts (`ParsedMessage::parts`, the parts of
  // nested messages included); it may lie beyond the last part.
  std::size_t current_part = 0;
  const generic::email::mime::ParsedMessage* message = nullptr;
  // The script's named variables.
  const std::unordered_map<std::string, Variable>* variables = nullptr;
};

// A built-in function: takes exactly its registered number of arguments.
using Operation = Variable (*)(const Context& context, std::vector<Variable> args);

struct FunctionRef {
  std::uint32_t id = 0;
  std::uint32_t args = 0;
  friend bool operator==(const FunctionRef&, const FunctionRef&) = default;
};

class FunctionMap {
 public:
  // An empty map.
  static FunctionMap new_map() { return FunctionMap(); }

  // Registers a built-in function under the next identifier. A null
  // operation marks a function whose body is not yet available.
  FunctionMap& with_function(std::string_view name, Operation op, std::uint32_t args) {
    names_[std::string(name)] = {static_cast<std::uint32_t>(operations_.size()), args};
    operations_.push_back(op);
    return *this;
  }

  // Names an external function, whose work is done elsewhere: identifier
  // 4294967295 minus `n`.
  FunctionMap& with_external_function(std::string_view name, std::uint32_t n, std::uint32_t args) {
    names_[std::string(name)] = {UINT32_MAX - n, args};
    return *this;
  }

  const FunctionRef* find(std::string_view name) const {
    auto it = names_.find(std::string(name));
    return it == names_.end() ? nullptr : &it->second;
  }

  std::size_t size() const { return operations_.size(); }

  // Runs the built-in function `id`; fails for an identifier without an
  // operation and for a body that is not yet available.
  std::expected<Variable, std::string> call(std::uint32_t id, const Context& context,
                                            std::vector<Variable> args) const {
    if (id >= operations_.size()) return std::unexpected(std::string("Unknown function"));
    if (!operations_[id]) return std::unexpected(std::string("not yet available"));
    return operations_[id](context, std::move(args));
  }

 private:
  std::unordered_map<std::string, FunctionRef> names_;
  std::vector<Operation> operations_;
};

}  // namespace v016::sieve
