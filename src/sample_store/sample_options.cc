// The command line of the sample-store generator.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <iostream>

#include "sample_store/sample_store.h"

namespace sample_store {
const char* const kSampleUsage =
    "usage: tarnwick-sample-store --out DIR --seed N [--accounts N] [--messages N] [--calendars N]\n"
    "       [--events N] [--address-books N] [--contacts N] [--sieve N] [--import DIR]\n"
    "       tarnwick-sample-store --out DIR --seed N --add N\n"
    "       tarnwick-sample-store --help\n"
    "\n"
    "Writes a version 0.16 SQLite sample store into DIR (missing or empty): DIR/v016.sqlite, its\n"
    "definition DIR/source.json and DIR/manifest.json. The seed decides every value.\n"
    "\n"
    "  --accounts N       user accounts (default 3)\n"
    "  --messages N       messages per account (default 10)\n"
    "  --calendars N      calendars per account (default 2)\n"
    "  --events N         events per calendar (default 5)\n"
    "  --address-books N  address books per account (default 1)\n"
    "  --contacts N       contacts per address book (default 5)\n"
    "  --sieve N          Sieve scripts per account (default 3)\n"
    "  --import DIR       also store each file of DIR as a message in the first account's Inbox\n"
    "  --add N            add N messages per account to the existing sample in DIR\n";

namespace {

std::expected<uint64_t, UsageError> sample_number(const std::string& option, const std::string& text,
                                                  uint64_t max) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value > max) {
    return std::unexpected(UsageError{fmt::format("invalid value for {}: \"{}\"", option, text)});
  }
  return value;
}

}  // namespace

std::expected<SampleOptions, UsageError> parse_sample_arguments(const std::vector<std::string>& args) {
  SampleOptions o;
  bool have_out = false;
  bool have_seed = false;
  struct Count {
    const char* name;
    uint32_t SampleOptions::*field;
  };
  static constexpr Count kCounts[] = {
      {"--accounts", &SampleOptions::accounts},   {"--messages", &SampleOptions::messages},
      {"--calendars", &SampleOptions::calendars}, {"--events", &SampleOptions::events},
      {"--address-books", &SampleOptions::address_books}, {"--contacts", &SampleOptions::contacts},
      {"--sieve", &SampleOptions::sieve},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help") {
      o.help = true;
      continue;
    }
    if (!option.starts_with("--")) return std::unexpected(UsageError{fmt::format("unexpected argument \"{}\"", option)});
    const Count* count = nullptr;
    for (const auto& c : kCounts) {
      if (option == c.name) count = &c;
    }
    if (!count && option != "--out" && option != "--seed" && option != "--add" && option != "--import") {
      return std::unexpected(UsageError{fmt::format("unknown option {}", option)});
    }
    if (i + 1 >= args.size()) return std::unexpected(UsageError{fmt::format("{} needs a value", option)});
    const std::string& value = args[++i];
    if (option == "--out") {
      if (value.empty()) return std::unexpected(UsageError{"invalid value for --out: \"\""});
      o.out = value;
      have_out = true;
    } else if (option == "--import") {
      if (value.empty()) return std::unexpected(UsageError{"invalid value for --import: \"\""});
      o.import = value;
    } else if (option == "--seed") {
      auto n = sample_number(option, value, UINT64_MAX);
      if (!n) return std::unexpected(n.error());
      o.seed = *n;
      have_seed = true;
    } else if (option == "--add") {
      auto n = sample_number(option, value, UINT32_MAX);
      if (!n) return std::unexpected(n.error());
      o.add = static_cast<uint32_t>(*n);
    } else {
      auto n = sample_number(option, value, count->field == &SampleOptions::accounts ? 10000 : 100000);
      if (!n) return std::unexpected(n.error());
      o.*(count->field) = static_cast<uint32_t>(*n);
    }
  }
  if (o.help) return o;
  if (!have_out) return std::unexpected(UsageError{"missing option --out"});
  if (!have_seed) return std::unexpected(UsageError{"missing option --seed"});
  if (o.import && o.add != 0) return std::unexpected(UsageError{"--import cannot be combined with --add"});
  if (o.import && o.accounts == 0) return std::unexpected(UsageError{"--import needs at least one account"});
  return o;
}

std::string counts_text(const SampleCounts& c) {
  return fmt::format(
      "domains: {}\naccounts: {}\ngroups: {}\nmailboxes: {}\nidentities: {}\nmessages: {}\ncalendars: {}\n"
      "events: {}\naddress books: {}\ncontacts: {}\nsieve scripts: {}\n",
      c.domains, c.accounts, c.groups, c.mailboxes, c.identities, c.messages, c.calendars, c.events,
      c.address_books, c.contacts, c.sieve_scripts);
}

int run_sample_store(const std::vector<std::string>& args) {
  auto options = parse_sample_arguments(args);
  if (!options) {
    std::cerr << "tarnwick-sample-store: " << options.error().message << "\n" << kSampleUsage;
    return 2;
  }
  if (options->help) {
    std::cout << kSampleUsage;
    return 0;
  }
  auto counts = write_sample(*options);
  if (!counts) {
    std::cerr << "tarnwick-sample-store: " << counts.error() << "\n";
    return 1;
  }
  std::cout << counts_text(*counts);
  return 0;
}

}  // namespace sample_store
