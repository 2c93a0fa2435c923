// The expansions and limits of the recurrence rule parts on a period's
// candidate dates, week numbering, and the product of candidates and times
// of day.
#include <algorithm>

#include "v1/quillet/rrule_iter.h"

namespace v1::quillet::datecalc {
namespace {

// (a - b) mod 7 for weekdays 1 to 7.
int64_t weekday_distance(int64_t a, int64_t b) { return ((a - b) % 7 + 7) % 7; }

// The weekday `k` days after `weekday`, wrapping from Sunday to Monday.
int64_t weekday_after(int64_t weekday, int64_t k) { return (weekday - 1 + k) % 7 + 1; }

}  // namespace

template <class T>
std::vector<T> sorted_unique(std::vector<T> values) {
  if (values.size() <= 20) {
    for (std::size_t i = 1; i < values.size(); ++i) {
      for (std::size_t j = i; j > 0 && values[j] < values[j - 1]; --j) std::swap(values[j], values[j - 1]);
    }
  } else {
    std::sort(values.begin(), values.end());
  }
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

template std::vector<int8_t> sorted_unique(std::vector<int8_t>);
template std::vector<int16_t> sorted_unique(std::vector<int16_t>);
template std::vector<int32_t> sorted_unique(std::vector<int32_t>);
template std::vector<ByDay> sorted_unique(std::vector<ByDay>);

bool has_53_weeks(uint8_t wkst, int64_t year) {
  const auto dec31 = CivilDateTime::make(year, 12, 31);
  if (!dec31) return false;
  const int64_t weekday = dec31->weekday();
  return weekday == weekday_after(wkst, 3) || (is_leap_year(year) && weekday == weekday_after(wkst, 4));
}

std::optional<CivilDateTime> week_one_start(uint8_t wkst, int64_t year) {
  const auto jan4 = CivilDateTime::make(year, 1, 4);
  if (!jan4) return std::nullopt;
  return jan4->plus_days(-weekday_distance(jan4->weekday(), wkst));
}

std::optional<CivilDateTime> week_start(uint8_t wkst, const CivilDateTime& date) {
  return date.plus_days(-weekday_distance(date.weekday(), wkst));
}

std::vector<CivilDateTime> byweekno_week_starts(const std::vector<int8_t>& byweekno, int64_t w, uint8_t weeks,
                                                int64_t y, uint8_t wkst) {
  std::vector<CivilDateTime> starts;
  const auto first = week_one_start(wkst, w);
  if (!first) return starts;
  for (const int8_t v : byweekno) {
    const int64_t k = v > 0 ? v : v + int64_t{weeks} + 1;
    if (k < 1 || k > 53 || (k == 53 && weeks == 52)) continue;
    if (w < y && k != weeks) continue;
    if (w > y && k != 1) continue;
    if (auto start = first->plus_days(7 * (k - 1))) starts.push_back(*start);
  }
  return starts;
}

void RecurrenceIter::push_candidate(const CivilDateTime& date) {
  candidates_.push_back(date);
  ++work_;
}

template <class Keep>
void RecurrenceIter::keep_if(Keep&& keep) {
  std::erase_if(candidates_, [&](const CivilDateTime& c) { return !keep(c); });
}

void RecurrenceIter::limit_bymonth() {
  keep_if([&](const CivilDateTime& c) { return rule_->matches_bymonth(c); });
}
void RecurrenceIter::limit_bymonthday() {
  keep_if([&](const CivilDateTime& c) { return rule_->matches_bymonthday(c); });
}
void RecurrenceIter::limit_byyearday() {
  keep_if([&](const CivilDateTime& c) { return rule_->matches_byyearday(c); });
}

// Each of the first n candidates is replaced by what `expand` appends for
// it; more than kMaxCandidates entries set the overflow flag.
template <class Expand>
void RecurrenceIter::expand_each(Expand&& expand) {
  const std::size_t n = candidates_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const CivilDateTime c = candidates_[i];
    expand(c);
    if (candidates_.size() > kMaxCandidates) {
      overflow_ = true;
      candidates_.clear();
      return;
    }
  }
  candidates_.erase(candidates_.begin(), candidates_.begin() + static_cast<std::ptrdiff_t>(n));
  work_ += candidates_.size();
}

void RecurrenceIter::expand_bymonth() {
  if (rule_->bymonth.empty()) return;
  const bool replace_day = !rule_->byday.empty() || !rule_->bymonthday.empty();
  expand_each([&](const CivilDateTime& c) {
    for (const int8_t m : rule_->bymonth) {
      if (auto date = c.with_date(c.year, m, rule_->dtstart_local.day)) {
        candidates_.push_back(*date);
      } else if (replace_day) {
        if (auto first = c.with_date(c.year, m, 1)) candidates_.push_back(*first);
      }
    }
  });
}

void RecurrenceIter::expand_bymonthday() {
  if (rule_->bymonthday.empty()) return;
  expand_each([&](const CivilDateTime& c) {
    const int64_t days = days_in_month(c.year, c.month);
    for (const int8_t v : rule_->bymonthday) {
      const int64_t d = v > 0 ? v : v + days + 1;
      if (d < 1 || d > days) continue;
      if (auto date = c.with_date(c.year, c.month, d)) candidates_.push_back(*date);
    }
  });
}

void RecurrenceIter::expand_byyearday() {
  if (rule_->byyearday.empty()) return;
  expand_each([&](const CivilDateTime& c) {
    const int64_t days = is_leap_year(c.year) ? 366 : 365;
    for (const int16_t v : rule_->byyearday) {
      const int64_t d = v > 0 ? v : v + days + 1;
      if (d < 1 || d > days) continue;
      const auto jan1 = c.with_date(c.year, 1, 1);
      if (!jan1) continue;
      if (auto date = jan1->plus_days(d - 1)) candidates_.push_back(*date);
    }
  });
}

void RecurrenceIter::expand_months() {
  expand_each([&](const CivilDateTime& c) {
    for (int m = 1; m <= 12; ++m) {
      if (auto date = c.with_date(c.year, m, 1)) candidates_.push_back(*date);
    }
  });
}

void RecurrenceIter::expand_byday_monthly() {
  if (rule_->byday.empty()) return;
  expand_each([&](const CivilDateTime& c) {
    const int64_t days = days_in_month(c.year, c.month);
    const auto first = c.with_date(c.year, c.month, 1);
    if (!first) return;
    const int64_t first_weekday = first->weekday();
    for (const ByDay& item : rule_->byday) {
      // The first day of the month with this weekday.
      const int64_t day1 = 1 + weekday_distance(item.weekday, first_weekday);
      if (item.is_every()) {
        for (int64_t d = day1; d <= days; d += 7) {
          if (auto date = c.with_date(c.year, c.month, d)) candidates_.push_back(*date);
        }
      } else if (item.ordinal >= 1 && item.ordinal <= 5) {
        const int64_t d = day1 + 7 * (item.ordinal - 1);
        if (d <= days) {
          if (auto date = c.with_date(c.year, c.month, d)) candidates_.push_back(*date);
        }
      } else if (item.ordinal <= -1 && item.ordinal >= -5) {
        const auto last = c.with_date(c.year, c.month, days);
        if (!last) continue;
        const int64_t last_day = days - weekday_distance(last->weekday(), item.weekday);
        const int64_t d = last_day - 7 * (-item.ordinal - 1);
        if (d >= 1) {
          if (auto date = c.with_date(c.year, c.month, d)) candidates_.push_back(*date);
        }
      }
    }
  });
}

void RecurrenceIter::expand_byday_weekly() {
  if (rule_->byday.empty()) return;
  expand_each([&](const CivilDateTime& c) {
    const auto b = week_start(rule_->wkst, c);
    if (!b) return;
    for (const ByDay& item : rule_->byday) {
      if (!item.is_every()) continue;
      if (auto date = b->plus_days(weekday_distance(item.weekday, rule_->wkst))) candidates_.push_back(*date);
    }
  });
}

void RecurrenceIter::expand_byday_yearly() {
  if (rule_->byday.empty()) return;
  expand_each([&](const CivilDateTime& c) {
    const auto jan1 = c.with_date(c.year, 1, 1);
    const auto dec31 = c.with_date(c.year, 12, 31);
    if (!jan1 || !dec31) return;
    const int64_t days = is_leap_year(c.year) ? 366 : 365;
    for (const ByDay& item : rule_->byday) {
      const int64_t first_offset = weekday_distance(item.weekday, jan1->weekday());
      if (item.is_every()) {
        for (int64_t off = first_offset; off < days; off += 7) {
          if (auto date = jan1->plus_days(off)) candidates_.push_back(*date);
        }
      } else if (item.ordinal > 0) {
        const int64_t off = first_offset + 7 * (item.ordinal - 1);
        if (off < days) {
          if (auto date = jan1->plus_days(off)) candidates_.push_back(*date);
        }
      } else {
        const int64_t back = weekday_distance(dec31->weekday(), item.weekday) + 7 * (-item.ordinal - 1);
        if (back < days) {
          if (auto date = dec31->plus_days(-back)) candidates_.push_back(*date);
        }
      }
    }
  });
}

void RecurrenceIter::expand_byweekno() {
  if (rule_->byweekno.empty()) return;
  const uint8_t wkst = rule_->wkst;
  uint8_t mask = 0;
  if (rule_->byday.empty()) {
    mask = 0x7F;
  } else {
    for (const ByDay& item : rule_->byday) mask |= static_cast<uint8_t>(1u << weekday_distance(item.weekday, wkst));
  }
  expand_each([&](const CivilDateTime& c) {
    const int64_t y = c.year;
    for (int64_t w = y - 1; w <= y + 1; ++w) {
      const uint8_t weeks = has_53_weeks(wkst, w) ? 53 : 52;
      for (const CivilDateTime& b : byweekno_week_starts(rule_->byweekno, w, weeks, y, wkst)) {
        for (int64_t i = 0; i < 7; ++i) {
          if (!(mask & (1u << i))) continue;
          const auto day = b.plus_days(i);
          if (!day || day->year != y) continue;
          if (auto date = c.with_date(day->year, day->month, day->day)) candidates_.push_back(*date);
        }
      }
    }
  });
}

std::optional<CivilDateTime> RecurrenceIter::candidate_at(uint64_t index) const {
  const RecurrenceRule& r = *rule_;
  const uint64_t hs = expand_hour_ ? r.byhour.size() : 1;
  const uint64_t ms = expand_minute_ ? r.byminute.size() : 1;
  const uint64_t ss = expand_second_ ? r.bysecond.size() : 1;
  const uint64_t p = hs * ms * ss;
  if (p == 0) return std::nullopt;
  const uint64_t k = index / p;
  if (k >= candidates_.size()) return std::nullopt;
  const uint64_t rest = index % p;
  const uint64_t hi = rest / (ms * ss), mi = (rest / ss) % ms, si = rest % ss;
  const int64_t hour = expand_hour_ ? r.byhour[hi] : default_hour_;
  const int64_t minute = expand_minute_ ? r.byminute[mi] : default_minute_;
  const int64_t second = expand_second_ ? r.bysecond[si] : default_second_;
  const CivilDateTime& c = candidates_[k];
  return CivilDateTime::make(c.year, c.month, c.day, hour, minute, second, c.nanosecond);
}

}  // namespace v1::quillet::datecalc
