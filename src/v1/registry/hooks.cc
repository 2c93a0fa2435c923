// The named hooks of the version 1 registry kinds: what a kind needs beyond
// its field rules (index entries the key rules cannot express, the id an
// object has by its content). The generated descriptors declare each hook a
// schema file names (`index_keys = "..."`, `derived_id = "..."` under
// `[kind.Name]`) in namespace v1::registry::hooks; its definition goes here.
// No registered kind needs one yet.
#include "v1/registry/descriptor.h"

namespace v1::registry::hooks {}  // namespace v1::registry::hooks
