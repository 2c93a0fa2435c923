// The renumbering of placeholder locals in the values a test record holds.
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

void renumber_test_variable(Variable& variable, std::uint16_t base) {
  if (auto* local = std::get_if<LocalVariable>(&variable); local && local->index > base)
    local->index = static_cast<std::uint16_t>(base + (0xFFFF - local->index));
}

void renumber_test_value(Value& value, std::uint16_t base) {
  if (auto* list = std::get_if<ValueList>(&value.v)) renumber_locals(*list, base);
  else if (auto* variable = std::get_if<Variable>(&value.v)) renumber_test_variable(*variable, base);
}

void renumber_test_value(std::optional<Value>& value, std::uint16_t base) {
  if (value) renumber_test_value(*value, base);
}

struct TestRenumbering {
  std::uint16_t base;

  void operator()(TestTrue&) const {}
  void operator()(TestFalse&) const {}
  void operator()(TestSize&) const {}
  void operator()(TestInvalid&) const {}
  void operator()(TestIhave&) const {}
  void operator()(TestAddress& t) const { lists(t.header_list, t.key_list); }
  void operator()(TestEnvelope& t) const { renumber_locals(t.key_list, base); }
  void operator()(TestExists& t) const { renumber_locals(t.header_list, base); }
  void operator()(TestHeader& t) const {
    lists(t.header_list, t.key_list);
    renumber_locals(t.mime_opts.params, base);
  }
  // The content types too: a placeholder left there would name no slot.
  void operator()(TestBody& t) const { lists(t.key_list, t.content_types); }
  void operator()(TestConvert& t) const {
    renumber_test_value(t.from_media_type, base);
    renumber_test_value(t.to_media_type, base);
    renumber_locals(t.transcoding_params, base);
  }
  void operator()(TestDate& t) const {
    renumber_test_value(t.header_name, base);
    renumber_locals(t.key_list, base);
  }
  void operator()(TestCurrentDate& t) const { renumber_locals(t.key_list, base); }
  void operator()(TestDuplicate& t) const {
    renumber_test_value(t.handle, base);
    renumber_test_value(t.identifier, base);
  }
  void operator()(TestString& t) const { lists(t.source, t.key_list); }
  void operator()(TestEnvironment& t) const { lists(t.source, t.key_list); }
  void operator()(TestNotifyMethodCapability& t) const {
    renumber_test_value(t.notification_uri, base);
    renumber_test_value(t.notification_capability, base);
    renumber_locals(t.key_list, base);
  }
  void operator()(TestValidNotifyMethod& t) const { renumber_locals(t.notification_uris, base); }
  void operator()(TestValidExtList& t) const { renumber_locals(t.list_names, base); }
  void operator()(TestHasFlag& t) const {
    for (Variable& v : t.variable_list) renumber_test_variable(v, base);
    renumber_locals(t.key_list, base);
  }
  void operator()(TestMailboxExists& t) const { renumber_locals(t.mailbox_names, base); }
  void operator()(TestMetadata& t) const {
    renumber_test_value(t.mailbox, base);
    renumber_test_value(t.annotation, base);
    renumber_locals(t.key_list, base);
  }
  void operator()(TestMetadataExists& t) const {
    renumber_test_value(t.mailbox, base);
    renumber_locals(t.annotation_names, base);
  }
  void operator()(TestMailboxIdExists& t) const { renumber_locals(t.mailbox_ids, base); }
  void operator()(TestSpamTest& t) const { renumber_test_value(t.value, base); }
  void operator()(TestVirusTest& t) const { renumber_test_value(t.value, base); }
  void operator()(TestSpecialUseExists& t) const {
    renumber_test_value(t.mailbox, base);
    renumber_locals(t.attributes, base);
  }
  // A test the command grammar makes for a command of its own (the vacation
  // test) is renumbered with that command's records.
  template <class CommandTest>
  void operator()(CommandTest&) const {}

 private:
  void lists(std::vector<Value>& a, std::vector<Value>& b) const {
    renumber_locals(a, base);
    renumber_locals(b, base);
  }
};

}  // namespace

void renumber_locals(Test& test, std::uint16_t base) { std::visit(TestRenumbering{base}, test); }

}  // namespace v1::sieve
