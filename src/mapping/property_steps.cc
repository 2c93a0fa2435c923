#include "mapping/property_steps.h"

#include <array>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "mapping/expression.h"

namespace mapping {
namespace {

using platform::json::Json;

// The search fields version 1 always indexes and no longer lists.
std::vector<std::string_view> always_indexed(std::string_view property) {
  if (property == "indexEmailFields") return {"receivedAt", "sentAt", "size", "hasAttachment"};
  if (property == "indexCalendarFields") return {"start", "uid"};
  if (property == "indexContactFields") return {"uid"};
  return {};
}

}  // namespace

Verdict search_fields_filter(ConversionState& state, const std::string& name, const ValueType& type, Json value,
                             Json& output) {
  const bool was_filled = value.is_object() && !value.empty();
  if (type.kind == ValueType::Kind::set && !type.inner.empty() &&
      type.inner[0].kind == ValueType::Kind::enumeration && value.is_object()) {
    map_enum_keys(state, type.inner[0].name, value);
  }
  if (was_filled && value.is_object() && value.empty()) {
    note_transform(state, Transform::search_fields_filter, std::nullopt,
                   "every indexed field was removed in v1; the v1 default applies");
    return Verdict::keep;
  }
  output[name] = std::move(value);
  return Verdict::keep;
}

Verdict search_fields_restore(ConversionState& state, const std::string& name, const ValueType& type, Json value,
                              Json& output) {
  const auto verdict = walk_value(state, type, value);
  if (value.is_object()) {
    std::vector<std::string_view> added;
    for (const auto field : always_indexed(name)) {
      if (!value.contains(field)) added.push_back(field);
      value[std::string(field)] = true;
    }
    if (!added.empty()) {
      note_transform(state, Transform::search_fields_filter, std::nullopt,
                     fmt::format("v1 always indexes {}; v0.16 sorts and filters on them only when listed, so they "
                                 "were added",
                                 fmt::join(added, ", ")));
    }
  }
  output[name] = std::move(value);
  return verdict;
}

Verdict dezev_bundle(ConversionState& state, const std::string& name, const ValueType& type, Json value,
                     Json& output) {
  if (value.is_string()) {
    const std::string_view text = value.get_ref<const std::string&>();
    bool official = false;
    if (text.starts_with(kDezevReleasePrefix)) {
      const std::string_view rest = text.substr(kDezevReleasePrefix.size());
      if (rest.starts_with("latest/download/")) {
        official = true;
      } else if (rest.starts_with("download/")) {
        const std::string_view after = rest.substr(9);
        const auto slash = after.find('/');
        if (slash != std::string_view::npos && after.starts_with('v')) {
          std::string_view segment = after.substr(1, slash - 1);
          const std::string_view major = segment.substr(0, segment.find('.'));
          if (major == "2") {
            official = true;
          } else if (major == "1") {
            output[name] = fmt::format("{}download/v2/dezev.zip", kDezevReleasePrefix);
            note_transform(state, Transform::dezev_bundle, std::nullopt,
                           "official DezEV v1 bundle replaced by the v1 default DezEV v2 bundle");
            return Verdict::keep;
          }
        }
      }
    }
    if (!official) {
      note_transform(state, "dezev_custom_bundle", std::nullopt,
                     "custom application bundle URL kept; if it is a DezEV build, v1 only loads DezEV major version "
                     "2 and does not serve an older one");
    }
  }
  const auto verdict = walk_value(state, type, value);
  output[name] = std::move(value);
  return verdict;
}

Verdict email_encrypt_on_append(ConversionState& state, const std::string&, const ValueType&, Json value, Json&) {
  note_transform(state, Transform::email_encrypt_on_append, std::nullopt,
                 value == Json(true) ? "applied to the encryptOnAppend setting of each account"
                                     : "encryptOnAppend turned off for every account with encryption at rest");
  return Verdict::keep;
}

Verdict email_compression(ConversionState& state, const std::string& name, const ValueType&, Json value,
                          Json& output) {
  state.moves.push_back(PendingMove{state.object, "x:FileStorage", name, value});
  note_transform(state, Transform::email_compression, std::nullopt,
                 "also applied to FileStorage, which v1 configures separately");
  output[name] = std::move(value);
  return Verdict::keep;
}

Verdict run_property_step(Transform t, ConversionState& state, const std::string& name, const ValueType& type,
                          Json value, Json& output) {
  switch (t) {
    case Transform::search_fields_filter:
      return state.context->reverse ? search_fields_restore(state, name, type, std::move(value), output)
                                    : search_fields_filter(state, name, type, std::move(value), output);
    case Transform::expression_removed_vars:
      return expression_removed_vars(state, name, type, std::move(value), output);
    case Transform::dezev_bundle: return dezev_bundle(state, name, type, std::move(value), output);
    case Transform::email_encrypt_on_append:
      return email_encrypt_on_append(state, name, type, std::move(value), output);
    case Transform::email_compression: return email_compression(state, name, type, std::move(value), output);
    default: output[name] = std::move(value); return Verdict::keep;
  }
}

}  // namespace mapping
