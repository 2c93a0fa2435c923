// The named hooks of irregular kinds: what the schema's field rules cannot
// express. The schema names each hook (schema/v016/*.toml, `index_keys`).
#include "v016/registry/index_key.h"
#include "v016/registry/schema/account.h"
#include "v016/registry/schema/mailing_list.h"

namespace v016::registry::hooks {

namespace {

const Property kType{0};
const Property kEmail{242};
const Property kMemberGroupIds{864};

IndexKey email_key(const std::string& name, std::uint64_t domain) {
  return IndexKey::unique(kEmail, IndexValue::text(name), IndexValue::integer(domain), true);
}

void alias_keys(const std::vector<types::Item<schema::EmailAlias>>& aliases, IndexKeys& keys) {
  for (const auto& item : aliases) {
    keys.insert(email_key(item.value.name, item.value.domainId));
    index_text_words(keys, Property(2), item.value.name);
    keys.insert(IndexKey::reference(*ObjectType::parse("Domain"), item.value.domainId));
  }
}

}  // namespace

// Accounts of both forms share one space of addresses with mailing lists;
// a user's group memberships may only name accounts of form Group.
void account_index_keys(const void* record, IndexKeys& keys) {
  const auto& account = *static_cast<const schema::Account*>(record);
  keys.insert(IndexKey::index(kType, IndexValue::small_integer(account.variant)));
  if (account.variant == schema::Account::kUser) {
    const auto& u = account.user;
    keys.insert(email_key(u.name, u.domainId));
    alias_keys(u.aliases, keys);
    for (auto id : u.memberGroupIds) {
      keys.insert(IndexKey::reference(ObjectType(0), id, IndexValue::small_integer(schema::Account::kGroup)));
      keys.insert(IndexKey::index(kMemberGroupIds, IndexValue::integer(id)));
    }
  } else {
    const auto& g = account.group;
    keys.insert(email_key(g.name, g.domainId));
    alias_keys(g.aliases, keys);
  }
}

}  // namespace v016::registry::hooks

// ---- Mailing lists -------------------------------------------------------

namespace v016::registry::hooks {

// A mailing list's address and its aliases are unique among the accounts'
// and the other lists' addresses; an alias also refers to its domain.
void mailing_list_index_keys(const void* record, IndexKeys& keys) {
  const auto& list = *static_cast<const schema::MailingList*>(record);
  keys.insert(email_key(list.name, list.domainId));
  alias_keys(list.aliases, keys);
}

}  // namespace v016::registry::hooks
