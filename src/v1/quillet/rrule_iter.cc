// The recurrence rule iterator: period generation, the product of candidate
// dates and times of day, BYSETPOS, zone placement, work limits and the
// computation of the next period start.
#include "v1/quillet/rrule_iter.h"

#include <algorithm>
#include <limits>

namespace v1::quillet::datecalc {
namespace {

using Unit = CivilSpan::Unit;

// Average Gregorian lengths of the units; a span may reach about 19999
// years of its unit.
constexpr int64_t kSpanLimitSeconds = int64_t{19999} * 31556952;

int64_t unit_seconds(Unit unit) {
  switch (unit) {
    case Unit::Years: return 31556952;
    case Unit::Months: return 2629746;
    case Unit::Weeks: return 604800;
    case Unit::Days: return 86400;
    case Unit::Hours: return 3600;
    case Unit::Minutes: return 60;
    case Unit::Seconds: return 1;
  }
  return 1;
}

uint64_t saturating_sub_work(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

template <class T>
bool holds_value(const std::vector<T>& list, int64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

template <class T>
bool sorted_holds(const std::vector<T>& list, int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return false;
  return std::binary_search(list.begin(), list.end(), static_cast<T>(value));
}

// The local date-time reset to the start of its period unit.
std::optional<CivilDateTime> period_comparison_start(ICalendarFrequency freq, uint8_t wkst, const CivilDateTime& s) {
  using F = ICalendarFrequency;
  switch (freq) {
    case F::Yearly: return CivilDateTime::make(s.year, 1, 1);
    case F::Monthly: return CivilDateTime::make(s.year, s.month, 1);
    case F::Weekly: {
      auto b = week_start(wkst, s);
      if (!b) return std::nullopt;
      return CivilDateTime::make(b->year, b->month, b->day);
    }
    case F::Daily: return CivilDateTime::make(s.year, s.month, s.day);
    case F::Hourly: return CivilDateTime::make(s.year, s.month, s.day, s.hour);
    case F::Minutely: return CivilDateTime::make(s.year, s.month, s.day, s.hour, s.minute);
    case F::Secondly: return s;
  }
  return s;
}

}  // namespace

std::optional<CivilSpan> CivilSpan::times(uint64_t n) const {
  const uint64_t limit = static_cast<uint64_t>(kSpanLimitSeconds / unit_seconds(unit));
  if (amount < 0) return std::nullopt;
  unsigned __int128 product = static_cast<unsigned __int128>(amount) * n;
  if (product > limit) return std::nullopt;
  return CivilSpan{unit, static_cast<int64_t>(product)};
}

std::optional<CivilDateTime> CivilSpan::add_to(const CivilDateTime& from) const {
  switch (unit) {
    case Unit::Years:
    case Unit::Months: {
      const int64_t months = unit == Unit::Years ? amount * 12 : amount;
      const int64_t index = int64_t{from.year} * 12 + (from.month - 1) + months;
      const int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
      const int64_t month = index - year * 12 + 1;
      if (year < -9999 || year > 9999) return std::nullopt;
      const int64_t day = std::min<int64_t>(from.day, days_in_month(year, month));
      return from.with_date(year, month, day);
    }
    case Unit::Weeks: return from.plus_days(amount * 7);
    case Unit::Days: return from.plus_days(amount);
    case Unit::Hours:
    case Unit::Minutes:
    case Unit::Seconds:
      return CivilDateTime::from_local_seconds(from.local_seconds() + amount * unit_seconds(unit), from.nanosecond);
  }
  return std::nullopt;
}

int64_t CivilSpan::exact_seconds() const {
  if (unit == Unit::Hours || unit == Unit::Minutes || unit == Unit::Seconds) return amount * unit_seconds(unit);
  return 0;
}

std::optional<CivilSpan> frequency_span(ICalendarFrequency freq, uint32_t interval) {
  static constexpr Unit kUnits[] = {Unit::Years, Unit::Months, Unit::Weeks, Unit::Days,
                                    Unit::Hours, Unit::Minutes, Unit::Seconds};
  return CivilSpan{kUnits[static_cast<std::size_t>(freq)], 1}.times(interval);
}

bool RecurrenceRule::matches_bymonth(const CivilDateTime& date) const {
  return bymonth.empty() || holds_value(bymonth, date.month);
}

bool RecurrenceRule::matches_bymonthday(const CivilDateTime& date) const {
  if (bymonthday.empty()) return true;
  const int64_t negative = int64_t{date.day} - (days_in_month(date.year, date.month) + 1);
  return sorted_holds(bymonthday, date.day) || sorted_holds(bymonthday, negative);
}

bool RecurrenceRule::matches_byyearday(const CivilDateTime& date) const {
  if (byyearday.empty()) return true;
  const int64_t doy = date.day_of_year();
  const int64_t negative = doy - ((is_leap_year(date.year) ? 366 : 365) + 1);
  return sorted_holds(byyearday, doy) || sorted_holds(byyearday, negative);
}

bool RecurrenceRule::matches_byday(const CivilDateTime& date) const {
  if (byday.empty()) return true;
  const uint8_t weekday = date.weekday();
  return std::any_of(byday.begin(), byday.end(), [&](const ByDay& d) { return d.is_every() && d.weekday == weekday; });
}

RecurrenceIter::RecurrenceIter(std::shared_ptr<const RecurrenceRule> rule, uint64_t allowance)
    : rule_(std::move(rule)), allowance_(allowance) {
  dtstart_instant_ = datetime_to_timestamp(rule_->dtstart);
  if (rule_->until) until_instant_ = datetime_to_timestamp(*rule_->until);
  next_period_ = std::pair{uint64_t{0}, rule_->dtstart_local};
  remaining_ = rule_->count;
}

std::optional<RecurrenceIter::Placed> RecurrenceIter::place(const CivilDateTime& local) const {
  const Tz& tz = rule_->dtstart.tz;
  if (tz.kind() == Tz::Kind::Zone && tz.index() >= kZoneCount) return std::nullopt;
  const auto offsets = tz.civil_offsets(local);
  if (!offsets) return std::nullopt;
  return Placed{ZonedDateTime{tz, local, offsets->first}, offsets->gap};
}

void RecurrenceIter::clear_period() {
  candidates_.clear();
  pending_.clear();
  cursor_ = 0;
  product_len_ = 0;
}

std::optional<ZonedDateTime> RecurrenceIter::next() {
  if (remaining_ && *remaining_ == 0) return std::nullopt;
  while (true) {
    bool at_period_end = false;
    if (!next_period_ && pending_.empty() && cursor_ >= product_len_) return std::nullopt;
    std::optional<Placed> candidate;
    if (!pending_.empty()) {
      candidate = std::move(pending_.back());
      pending_.pop_back();
    } else if (cursor_ < product_len_) {
      const uint64_t i = cursor_++;
      const auto local = candidate_at(i);
      if (!local) continue;
      candidate = place(*local);
      if (!candidate) continue;
    } else {
      at_period_end = true;
    }

    if (!at_period_end) {
      const Instant t = datetime_to_timestamp(candidate->value);
      if (t < dtstart_instant_) {
        ++work_;
        continue;
      }
      if (until_instant_ && t > *until_instant_) {
        clear_period();
        at_period_end = true;
      } else {
        if (candidate->gap) {
          gap_instants_.push_back(t);
        } else if (!gap_instants_.empty()) {
          if (std::binary_search(gap_instants_.begin(), gap_instants_.end(), t)) continue;
          if (t > gap_instants_.back()) gap_instants_.clear();
        }
        idle_periods_ = kIdlePeriods;
        allowance_ += last_charge_;
        last_charge_ = 0;
        if (remaining_) --*remaining_;
        return candidate->value;
      }
    }

    if (!period_end()) return std::nullopt;
    if (!next_period_) {
      charge(1);
      return std::nullopt;
    }
    const auto [n, s] = *next_period_;
    generate(s);
    if (!charge(work_ + 1)) return std::nullopt;
    schedule_next_period(n, s);
  }
}

bool RecurrenceIter::period_end() {
  const uint64_t w = work_;
  work_ = 0;
  work_budget_ = saturating_sub_work(work_budget_, w);
  const uint64_t a = allowance_;
  allowance_ = saturating_sub_work(a, w);
  if (idle_periods_ == 0 || a <= w) {
    truncated_ = true;
    return false;
  }
  --idle_periods_;
  return true;
}

bool RecurrenceIter::charge(uint64_t c) {
  last_charge_ = std::min(allowance_, c);
  allowance_ -= last_charge_;
  const uint64_t b = work_budget_;
  work_budget_ = saturating_sub_work(b, c);
  work_ = 0;
  if (b <= c || overflow_) {
    clear_period();
    next_period_.reset();
    truncated_ = true;
    return false;
  }
  return true;
}

bool RecurrenceIter::date_passes_limits(const CivilDateTime& date, bool with_yearday) const {
  return rule_->matches_bymonth(date) && (!with_yearday || rule_->matches_byyearday(date)) &&
         rule_->matches_bymonthday(date) && rule_->matches_byday(date);
}

void RecurrenceIter::fill_candidates(const CivilDateTime& s) {
  using F = ICalendarFrequency;
  const RecurrenceRule& r = *rule_;
  switch (r.freq) {
    case F::Yearly: {
      push_candidate(s);
      const bool byday = !r.byday.empty(), byweekno = !r.byweekno.empty(), bymonth = !r.bymonth.empty();
      const bool byyearday = !r.byyearday.empty(), bymonthday = !r.bymonthday.empty();
      if (byday && byweekno) {
        expand_byweekno();
        limit_bymonth();
        limit_byyearday();
        limit_bymonthday();
      } else if (byday && bymonth) {
        expand_bymonth();
        expand_byday_monthly();
        limit_byyearday();
        limit_bymonthday();
      } else if (byday) {
        expand_byday_yearly();
        limit_byyearday();
        limit_bymonthday();
      } else if (byweekno) {
        expand_byweekno();
        limit_bymonth();
        limit_byyearday();
        limit_bymonthday();
      } else if (bymonth && byyearday && !bymonthday) {
        expand_byyearday();
        limit_bymonth();
      } else if (bymonth) {
        expand_bymonth();
        expand_bymonthday();
        limit_byyearday();
      } else if (bymonthday) {
        expand_months();
        expand_bymonthday();
        limit_byyearday();
      } else if (byyearday) {
        expand_byyearday();
      }
      break;
    }
    case F::Monthly:
      if (!r.matches_bymonth(s)) break;
      push_candidate(s);
      if (!r.byday.empty()) {
        expand_byday_monthly();
        limit_bymonthday();
      } else {
        expand_bymonthday();
      }
      break;
    case F::Weekly:
      push_candidate(s);
      if (!r.byday.empty()) expand_byday_weekly();
      limit_bymonth();
      break;
    case F::Daily:
      if (date_passes_limits(s, false)) push_candidate(s);
      break;
    case F::Hourly:
    case F::Minutely:
    case F::Secondly: {
      bool pass = date_passes_limits(s, true) && (r.byhour.empty() || holds_value(r.byhour, s.hour));
      if (r.freq != F::Hourly) pass = pass && (r.byminute.empty() || holds_value(r.byminute, s.minute));
      if (r.freq == F::Secondly) pass = pass && (r.bysecond.empty() || holds_value(r.bysecond, s.second));
      if (pass) push_candidate(s);
      break;
    }
  }
}

void RecurrenceIter::generate(const CivilDateTime& s) {
  using F = ICalendarFrequency;
  const RecurrenceRule& r = *rule_;
  clear_period();
  expand_hour_ = expand_minute_ = expand_second_ = false;
  default_hour_ = s.hour;
  default_minute_ = s.minute;
  default_second_ = s.second;
  fill_candidates(s);
  const bool daily_or_longer = r.freq == F::Yearly || r.freq == F::Monthly || r.freq == F::Weekly || r.freq == F::Daily;
  expand_hour_ = daily_or_longer && !r.byhour.empty();
  expand_minute_ = (daily_or_longer || r.freq == F::Hourly) && !r.byminute.empty();
  expand_second_ = r.freq != F::Secondly && !r.bysecond.empty();

  if (candidates_.size() >= 2) {
    std::sort(candidates_.begin(), candidates_.end());
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
  }
  const uint64_t h = expand_hour_ ? r.byhour.size() : 1;
  const uint64_t m = expand_minute_ ? r.byminute.size() : 1;
  const uint64_t sec = expand_second_ ? r.bysecond.size() : 1;
  uint64_t product = 0;
  if (__builtin_mul_overflow(uint64_t{candidates_.size()}, h, &product) ||
      __builtin_mul_overflow(product, m, &product) || __builtin_mul_overflow(product, sec, &product)) {
    overflow_ = true;
    candidates_.clear();
    pending_.clear();
    product_len_ = 0;
    return;
  }
  product_len_ = product;

  if (!r.bysetpos.empty()) {
    work_ += r.bysetpos.size();
    std::vector<uint64_t> indexes;
    for (const int32_t p : r.bysetpos) {
      if (p >= 1 && static_cast<uint64_t>(p) <= product_len_) {
        indexes.push_back(static_cast<uint64_t>(p) - 1);
      } else if (p < 0 && static_cast<uint64_t>(-int64_t{p}) <= product_len_) {
        indexes.push_back(product_len_ - static_cast<uint64_t>(-int64_t{p}));
      }
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::vector<Placed> selected;
    for (const uint64_t i : indexes) {
      const auto local = candidate_at(i);
      if (!local) continue;
      if (auto placed = place(*local)) selected.push_back(std::move(*placed));
    }
    std::stable_sort(selected.begin(), selected.end(), [](const Placed& a, const Placed& b) {
      return datetime_to_timestamp(a.value) < datetime_to_timestamp(b.value);
    });
    selected.erase(std::unique(selected.begin(), selected.end(),
                               [](const Placed& a, const Placed& b) {
                                 return datetime_to_timestamp(a.value) == datetime_to_timestamp(b.value);
                               }),
                   selected.end());
    pending_.assign(selected.rbegin(), selected.rend());
    cursor_ = product_len_;
    return;
  }

  const CivilDateTime bound = r.dtstart_local.plus_days(-1).value_or(r.dtstart_local);
  uint64_t lo = 0, hi = product_len_;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    const auto local = candidate_at(mid);
    if (local && *local < bound) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  cursor_ = lo;
}

std::optional<CivilDateTime> RecurrenceIter::jump_target(const CivilDateTime& s) const {
  using F = ICalendarFrequency;
  const RecurrenceRule& r = *rule_;
  if (r.freq != F::Hourly && r.freq != F::Minutely && r.freq != F::Secondly) return std::nullopt;
  if (!date_passes_limits(s, true)) {
    const auto next_day = s.plus_days(1);
    if (!next_day) return std::nullopt;
    return CivilDateTime::make(next_day->year, next_day->month, next_day->day);
  }
  if (r.freq != F::Hourly && !r.byhour.empty() && !holds_value(r.byhour, s.hour)) {
    const auto hour_start = CivilDateTime::make(s.year, s.month, s.day, s.hour);
    if (!hour_start) return std::nullopt;
    return CivilDateTime::from_local_seconds(hour_start->local_seconds() + 3600);
  }
  if (r.freq == F::Secondly && !r.byminute.empty() && !holds_value(r.byminute, s.minute)) {
    const auto minute_start = CivilDateTime::make(s.year, s.month, s.day, s.hour, s.minute);
    if (!minute_start) return std::nullopt;
    return CivilDateTime::from_local_seconds(minute_start->local_seconds() + 60);
  }
  return std::nullopt;
}

void RecurrenceIter::schedule_next_period(uint64_t n, const CivilDateTime& s) {
  using F = ICalendarFrequency;
  const RecurrenceRule& r = *rule_;
  const uint8_t d = s.day;
  next_period_.reset();
  if (n == std::numeric_limits<uint64_t>::max()) return;
  uint64_t next_n = n + 1;
  const bool skips_short_months =
      (r.freq == F::Yearly && r.bymonth.empty() && r.byweekno.empty() && r.byyearday.empty() &&
       r.bymonthday.empty() && r.byday.empty()) ||
      (r.freq == F::Monthly && r.bymonthday.empty() && r.byday.empty());
  while (true) {
    const auto span = r.step.times(next_n);
    std::optional<CivilDateTime> start = span ? span->add_to(r.dtstart_local) : std::nullopt;
    if (!start) return;
    if (const auto target = jump_target(*start)) {
      const int64_t length = r.step.exact_seconds();
      const int64_t elapsed = target->local_seconds() - r.dtstart_local.local_seconds();
      if (length > 0 && elapsed > 0) {
        const uint64_t jumped = static_cast<uint64_t>((elapsed + length - 1) / length);
        next_n = std::max(next_n, jumped);
        const auto again = r.step.times(next_n);
        start = again ? again->add_to(r.dtstart_local) : std::nullopt;
        if (!start) return;
      }
    }
    if (until_instant_) {
      const CivilDateTime comparison = period_comparison_start(r.freq, r.wkst, *start).value_or(*start);
      const auto placed = place(comparison);
      if (!placed || datetime_to_timestamp(placed->value) > *until_instant_) return;
    }
    if (skips_short_months && start->day != d) {
      if (next_n == std::numeric_limits<uint64_t>::max()) return;
      ++next_n;
      continue;
    }
    next_period_ = std::pair{next_n, *start};
    return;
  }
}

}  // namespace v1::quillet::datecalc
