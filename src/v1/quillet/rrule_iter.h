// The recurrence rule iterator: the occurrences of one prepared rule as
// zoned date-times in ascending order of their instants, period by period
// (one unit of the frequency times INTERVAL from DTSTART), with the
// expansions and limits of the rule parts, BYSETPOS, and work limits that
// end a runaway rule early with `truncated` set. Weekdays here are 1
// (Monday) to 7 (Sunday).
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "v1/quillet/datetime.h"
#include "v1/quillet/icalendar.h"

namespace v1::quillet::datecalc {

// A span of the civil calendar: an amount of one unit.
struct CivilSpan {
  enum class Unit : uint8_t { Years, Months, Weeks, Days, Hours, Minutes, Seconds };
  Unit unit = Unit::Days;
  int64_t amount = 0;
  friend bool operator==(const CivilSpan&, const CivilSpan&) = default;

  // The amount times `n`; none beyond the limit of the unit (about 19999
  // years of it).
  std::optional<CivilSpan> times(uint64_t n) const;
  // `from` moved by this span; a day that its month lacks becomes the
  // month's last day; none outside the supported years.
  std::optional<CivilDateTime> add_to(const CivilDateTime& from) const;
  // The length in seconds of a span of hours, minutes or seconds (0 for the
  // other units).
  int64_t exact_seconds() const;
};

// One unit of the frequency times the interval; none beyond the unit's
// limit (YEARLY with 20000).
std::optional<CivilSpan> frequency_span(ICalendarFrequency freq, uint32_t interval);

// One BYDAY item: every such weekday (ordinal 0) or the ordinal-th one.
struct ByDay {
  int8_t ordinal = 0;
  uint8_t weekday = 1;

  static ByDay every(uint8_t weekday) { return ByDay{0, weekday}; }
  static ByDay nth(int8_t ordinal, uint8_t weekday) { return ByDay{ordinal, weekday}; }
  bool is_every() const { return ordinal == 0; }
  friend bool operator==(const ByDay&, const ByDay&) = default;
  // Every items first (by weekday), then the ordinal items by ordinal and
  // weekday.
  friend std::strong_ordering operator<=>(const ByDay& a, const ByDay& b) {
    if (auto c = a.is_every() <=> b.is_every(); c != 0) return 0 <=> c;
    if (auto c = a.ordinal <=> b.ordinal; c != 0) return c;
    return a.weekday <=> b.weekday;
  }
};

// The values sorted ascending, each once.
template <class T>
std::vector<T> sorted_unique(std::vector<T> values);

// The prepared rule: built once by the caller (every list through
// sorted_unique, weekdays converted) and shared by the iterator.
struct RecurrenceRule {
  std::optional<uint32_t> count;
  ZonedDateTime dtstart;
  std::optional<ZonedDateTime> until;
  CivilSpan step;
  std::vector<int8_t> bymonth;
  std::vector<int8_t> byweekno;
  std::vector<int16_t> byyearday;
  std::vector<int8_t> bymonthday;
  std::vector<ByDay> byday;
  std::vector<int8_t> byhour;
  std::vector<int8_t> byminute;
  std::vector<int8_t> bysecond;
  std::vector<int32_t> bysetpos;
  CivilDateTime dtstart_local;
  ICalendarFrequency freq = ICalendarFrequency::Daily;
  uint8_t wkst = 1;

  bool matches_byyearday(const CivilDateTime& date) const;
  bool matches_byday(const CivilDateTime& date) const;
  bool matches_bymonth(const CivilDateTime& date) const;
  bool matches_bymonthday(const CivilDateTime& date) const;
};

// Whether the week-numbering year `year` has 53 weeks for week start `wkst`.
bool has_53_weeks(uint8_t wkst, int64_t year);
// The start of week 1 of `year`: the `wkst` day on or before January 4.
std::optional<CivilDateTime> week_one_start(uint8_t wkst, int64_t year);
// The `wkst` day on or before `date`.
std::optional<CivilDateTime> week_start(uint8_t wkst, const CivilDateTime& date);
// The start dates of the BYWEEKNO weeks of week-numbering year `w` (with
// `weeks` weeks) that can hold days of calendar year `y`.
std::vector<CivilDateTime> byweekno_week_starts(const std::vector<int8_t>& byweekno, int64_t w, uint8_t weeks,
                                                int64_t y, uint8_t wkst);

class RecurrenceIter {
 public:
  static constexpr uint64_t kWorkBudget = 10000000;
  static constexpr uint32_t kIdlePeriods = 100000;
  static constexpr std::size_t kMaxCandidates = 100000;

  RecurrenceIter(std::shared_ptr<const RecurrenceRule> rule, uint64_t allowance);

  // The next occurrence; none once the iteration is over (and on every later
  // call).
  std::optional<ZonedDateTime> next();
  // The caller's allowance left, less the work not yet charged.
  uint64_t remaining_allowance() const { return allowance_ > work_ ? allowance_ - work_ : 0; }
  bool truncated() const { return truncated_; }

  // The expansions and limits on the candidate list (also used by tests).
  void push_candidate(const CivilDateTime& date);
  void limit_bymonth();
  void limit_bymonthday();
  void limit_byyearday();
  void expand_bymonth();
  void expand_bymonthday();
  void expand_byyearday();
  void expand_months();
  void expand_byday_monthly();
  void expand_byday_weekly();
  void expand_byday_yearly();
  void expand_byweekno();
  // The local date-time of one entry of the product of candidates, hours,
  // minutes and seconds.
  std::optional<CivilDateTime> candidate_at(uint64_t index) const;

  const std::vector<CivilDateTime>& candidates() const { return candidates_; }
  bool overflow() const { return overflow_; }
  void set_time_expansion(bool hour, bool minute, bool second) {
    expand_hour_ = hour;
    expand_minute_ = minute;
    expand_second_ = second;
  }

 private:
  struct Placed {
    ZonedDateTime value;
    bool gap = false;
  };

  std::optional<Placed> place(const CivilDateTime& local) const;
  template <class Expand>
  void expand_each(Expand&& expand);
  template <class Keep>
  void keep_if(Keep&& keep);
  bool period_end();
  bool charge(uint64_t c);
  void generate(const CivilDateTime& s);
  void fill_candidates(const CivilDateTime& s);
  void schedule_next_period(uint64_t n, const CivilDateTime& s);
  bool date_passes_limits(const CivilDateTime& date, bool with_yearday) const;
  std::optional<CivilDateTime> jump_target(const CivilDateTime& s) const;
  void clear_period();

  std::shared_ptr<const RecurrenceRule> rule_;
  Instant dtstart_instant_;
  std::optional<Instant> until_instant_;
  std::optional<std::pair<uint64_t, CivilDateTime>> next_period_;
  std::vector<CivilDateTime> candidates_;
  std::vector<Placed> pending_;
  uint64_t cursor_ = 0;
  uint64_t product_len_ = 0;
  uint64_t work_ = 0;
  bool expand_hour_ = false;
  bool expand_minute_ = false;
  bool expand_second_ = false;
  uint8_t default_hour_ = 0;
  uint8_t default_minute_ = 0;
  uint8_t default_second_ = 0;
  bool overflow_ = false;
  std::vector<Instant> gap_instants_;
  std::optional<uint32_t> remaining_;
  uint64_t work_budget_ = kWorkBudget;
  uint64_t allowance_ = 0;
  uint64_t last_charge_ = 0;
  uint32_t idle_periods_ = kIdlePeriods;
  bool truncated_ = false;
};

}  // namespace v1::quillet::datecalc
