// Template: the small text template language of the calendar e-mails. A
// template is text with tags between "{{" and "}}":
//
//   {{name}}                 a variable (plain form)
//   {{!name}}                a variable (the "!" form)
//   {{#if name}} ... {{/if name}}      a block shown when name is set
//   {{#each name}} ... {{/each name}}  a block repeated over name
//
// Parsing turns the text into a flat list of items; every block start knows
// the index of the item after its end tag, so a renderer walks the list
// without parsing again. End tags leave no item. Text outside tags is never
// inspected ("p {color: red}}" is one text item).
//
// The namespace carries a trailing underscore: `template` is a keyword.
//
// The variable kind V supplies the name lookup:
//   static std::expected<V, std::string> V::parse(std::string_view name);
// Its own failure text is replaced by "Invalid variable: <name>".
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/text/white_space.h"

namespace v1::utils::template_ {

struct TextItem {
  std::string text;  // never empty
  friend bool operator==(const TextItem&, const TextItem&) = default;
};

template <class V>
struct VariableItem {
  V variable;
  bool plain = true;  // "{{name}}"; false for "{{!name}}"
  friend bool operator==(const VariableItem&, const VariableItem&) = default;
};

enum class BlockKind : unsigned char { If, Each };

template <class V>
struct BlockItem {
  BlockKind kind = BlockKind::If;
  V variable;
  std::size_t end = 0;  // index of the item after the block's end tag
  friend bool operator==(const BlockItem&, const BlockItem&) = default;
};

template <class V>
using Item = std::variant<TextItem, VariableItem<V>, BlockItem<V>>;

// The block name and kind of an "#..." or "/..." tag body (after trimming):
// "each " is tried before "if "; the name after the prefix is kept as is.
struct BlockTag {
  BlockKind kind = BlockKind::If;
  std::string_view name;
};
bool read_block_tag(std::string_view rest, BlockTag& out);

template <class V>
struct Template {
  std::vector<Item<V>> items;
  std::size_t size = 0;  // total bytes of the text items (a rendering hint)

  static std::expected<Template, std::string> parse(std::string_view text);
};

template <class V>
std::expected<Template<V>, std::string> Template<V>::parse(std::string_view text) {
  struct Open {
    std::string_view name;
    BlockKind kind;
    std::size_t start;
  };
  Template out;
  std::vector<Open> open;
  // Items are built in place: moving a whole variant into the list makes
  // g++ 12 report a false "may be used uninitialized" at -O2.
  auto push_text = [&](std::string_view t) {
    if (t.empty()) return;
    out.size += t.size();
    out.items.emplace_back(std::in_place_type<TextItem>, TextItem{std::string(t)});
  };
  auto lookup = [](std::string_view name) -> std::expected<V, std::string> {
    auto v = V::parse(name);
    if (!v) return std::unexpected("Invalid variable: " + std::string(name));
    return std::move(*v);
  };

  std::size_t pos = 0;
  for (;;) {
    const std::size_t opening = text.find("{{", pos);
    if (opening == std::string_view::npos) {
      push_text(text.substr(pos));
      if (!open.empty()) return std::unexpected("Unmatched {: " + std::string(open.back().name));
      return out;
    }
    push_text(text.substr(pos, opening - pos));
    const std::size_t closing = text.find("}}", opening + 2);
    if (closing == std::string_view::npos) return std::unexpected(std::string("Unmatched {{"));
    const std::string_view content = platform::text::trim_white_space(text.substr(opening + 2, closing - opening - 2));
    pos = closing + 2;

    if (content.starts_with('#')) {
      const std::string_view rest = platform::text::trim_white_space(content.substr(1));
      BlockTag tag;
      if (!read_block_tag(rest, tag)) return std::unexpected("Invalid block start: " + std::string(rest));
      auto v = lookup(tag.name);
      if (!v) return std::unexpected(std::move(v.error()));
      open.push_back(Open{tag.name, tag.kind, out.items.size()});
      out.items.emplace_back(std::in_place_type<BlockItem<V>>, BlockItem<V>{tag.kind, std::move(*v), 0});
    } else if (content.starts_with('/')) {
      const std::string_view rest = platform::text::trim_white_space(content.substr(1));
      BlockTag tag;
      if (!read_block_tag(rest, tag)) return std::unexpected("Invalid block end: " + std::string(rest));
      if (open.empty()) continue;  // an end tag without an open block is skipped
      const Open block = open.back();
      open.pop_back();
      if (block.name != tag.name) {
        return std::unexpected("Block end does not match start: expected " + std::string(block.name) + ", got " +
                               std::string(tag.name));
      }
      if (block.kind != tag.kind) return std::unexpected("Block end does not match start type for " + std::string(tag.name));
      std::get<BlockItem<V>>(out.items[block.start]).end = out.items.size();
    } else {
      const bool plain = !content.starts_with('!');
      auto v = lookup(plain ? content : content.substr(1));
      if (!v) return std::unexpected(std::move(v.error()));
      out.items.emplace_back(std::in_place_type<VariableItem<V>>, VariableItem<V>{std::move(*v), plain});
    }
  }
}

}  // namespace v1::utils::template_
