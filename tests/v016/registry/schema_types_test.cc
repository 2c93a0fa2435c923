// The generic suites over named structures and unions, outside any kind's
// record (kinds_test.cc runs them over whole objects): for every variant, a filled value
// encodes, decodes and encodes to the same bytes, every truncated prefix is
// corrupt, and its generic value read back as JSON gives the same value.
#include <gtest/gtest.h>

#include <memory>

#include "sample.h"
#include "v016/registry/engine.h"
#include "v016/registry/secrets.h"

namespace v016::registry {
namespace {

const char* const kTypes[] = {
    "Coordinator", "RedisStore",    "RedisClusterStore",  "RedisSentinelStore", "DataRetention",
    "Cron",        "DeliveryError", "Directory",          "DirectoryBootstrap", "SqlAuthStore",
    "BlobStoreBase", "S3StoreRegion", "PublicText",       "PublicStringOptional", "InMemoryStoreBase",
    "LookupStore", "ElasticSearchStore", "MeilisearchStore",
    "DnsServer",   "JokerAuth",     "HurricaneCredential", "MailExchanger",
    "Service",     "ServerResponse", "SpamClassify",      "SpamClassifyTag",
    "DkimManagement", "DnsManagement", "DmarcTroubleshoot", "DmarcTroubleshootAuthResult",
    "ClusterTaskGroup", "ClusterListenerGroup", "HttpLookupFormat", "EmailFolder",
    "MetricCount", "MetricSum", "MetricsOtel", "MetricsPrometheus", "QueuedRecipient", "QueueExpiry",
    "RecipientStatus", "MtaConnectionIpHost", "MtaDeliveryExpiration", "MtaDeliveryScheduleIntervalsOrDefault",
    "CertificateManagement", "SubAddressing", "TaskRetryStrategy", "TaskCalendarItipContents",
};

struct Record {
  const desc::TypeDesc* type;
  std::shared_ptr<void> value;
};

Record make(const desc::TypeDesc& t) {
  if (t.union_) return {&t, std::shared_ptr<void>(t.union_->create(), t.union_->destroy)};
  return {&t, std::shared_ptr<void>(t.structure->create(), t.structure->destroy)};
}

// The default value, and a filled value per variant of a union.
std::vector<Record> samples_schema_types(const desc::TypeDesc& t) {
  std::vector<Record> out{make(t)};
  const std::size_t variants = t.union_ ? t.union_->variants.size() : 1;
  for (std::size_t i = 0; i < variants; ++i) {
    auto r = make(t);
    unsigned seed = static_cast<unsigned>(i);
    if (!t.union_) {
      testing::fill_sample(t, r.value.get(), seed);
    } else {
      *t.union_->tag(r.value.get()) = static_cast<std::uint16_t>(i);
      const auto& v = t.union_->variants[i];
      if (v.body) testing::fill_sample(desc::TypeDesc{desc::TypeCode::Struct, nullptr, v.body}, v.addr(r.value.get()), seed);
    }
    out.push_back(std::move(r));
  }
  return out;
}

// Written as the newest record holding the type, so that fields a later
// revision added are read back too.
constexpr std::uint8_t kNewest = 0x7F;

std::vector<std::uint8_t> encode(const Record& r) {
  pickle::Writer w(kNewest);
  engine::encode(*r.type, r.value.get(), w);
  return w.take();
}

TEST(SchemaTypesTest, EncodeDecodeEncodeGivesIdenticalBytes) {
  for (const char* name : kTypes) {
    const auto* t = desc::find_type(name);
    ASSERT_TRUE(t) << name;
    for (const auto& r : samples_schema_types(*t)) {
      const auto bytes = encode(r);
      auto back = make(*t);
      auto reader = pickle::open(bytes);
      ASSERT_TRUE(reader);
      ASSERT_TRUE(engine::decode(*t, back.value.get(), *reader)) << name;
      EXPECT_EQ(encode(back), bytes) << name;
    }
  }
}

TEST(SchemaTypesTest, EveryTruncatedPrefixIsCorrupt) {
  for (const char* name : kTypes) {
    const auto* t = desc::find_type(name);
    for (const auto& r : samples_schema_types(*t)) {
      const auto bytes = encode(r);
      for (std::size_t n = 1; n < bytes.size(); ++n) {
        auto reader = pickle::open(std::span(bytes).first(n));
        ASSERT_TRUE(reader);
        auto back = make(*t);
        EXPECT_FALSE(engine::decode(*t, back.value.get(), *reader)) << name << " prefix " << n;
      }
    }
  }
}

TEST(SchemaTypesTest, GenericValueReadsBackAsTheSameValue) {
  ShowSecrets show;
  for (const char* name : kTypes) {
    const auto* t = desc::find_type(name);
    for (const auto& r : samples_schema_types(*t)) {
      const auto json = engine::to_value(*t, r.value.get()).to_json();
      auto back = make(*t);
      auto err = engine::read_json(*t, json, back.value.get(), engine::ReadContext{0});
      ASSERT_FALSE(err) << name << ": " << err->text() << "\n" << json.dump();
      EXPECT_EQ(engine::to_value(*t, back.value.get()).to_json(), json) << name;
    }
  }
}

}  // namespace
}  // namespace v016::registry
