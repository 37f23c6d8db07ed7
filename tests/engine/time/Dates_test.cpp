/*
 * Covers conversion between date text, calendar fields, epoch seconds and zone-local time. Text is
 * parsed into fields or directly into an epoch value, and many tests then convert back or format
 * the result to show that both directions agree. Input that cannot be parsed, impossible dates and
 * unknown zones must yield an empty result instead of a nearby date.
 */
#include "engine/time/Dates.h"

#include <gtest/gtest.h>

namespace tarvok::engine::dates {
namespace {

TEST(Dates, ParsesEachFormTheGameUses) {
  struct Case {
    const char* text;
    int y, mo, d, h, mi, s;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 1994, 11, 6, 8, 49, 37},
      {"2019-03-07-18:05:09", 2019, 3, 7, 18, 5, 9},
      {"10 Dec 2021 12:05:00", 2021, 12, 10, 12, 5, 0},
      {"2019-05-01 00:00:00", 2019, 5, 1, 0, 0, 0},
      {"2024-02-29", 2024, 2, 29, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // No format is passed, so parseAny has to recognise the form from the text alone. A date
    // without a time gets midnight, as the last case shows.
    auto got = parseAny(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, (DateTime{c.y, c.mo, c.d, c.h, c.mi, c.s})) << c.text;
  }
  EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(parse("2019-03-07-18:05:09", "%F-%T")->hour, 18);
}

TEST(Dates, HttpDates) {
  struct Case {
    const char* text;
    int64_t epoch;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Tue, 22 Dec 2026 10:00:00 GMT", 1797933600},
      {"  Thu, 29 Feb 2024 00:00:00 GMT\r\n", 1709164800},  // as a header line may carry it
      {"29 Feb 2024 00:00:00 GMT", 1709164800},             // no weekday
      {"Thu, 29 Feb 2024 00:00:00 UTC", 1709164800},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHttpDate(c.text), c.epoch) << c.text;
  // Besides broken syntax, this holds well-formed text with impossible values: 31 November, hour
  // 25, and 29 February in 2023, which is not a leap year. A zone other than GMT or UTC is
  // refused, not converted.
  for (const char* bad :
       {"", "yesterday", "Sun, 06 Nov 1994 08:49 GMT", "Sun, 31 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 25:00:00 GMT", "Sun, 06 Nkv 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49:37 PST", "Thu, 29 Feb 2023 00:00:00 GMT",
        "Sun, 06 Nov 1994 08:49:37 GMT extra", ", 06 Nov 1994 08:49:37 GMT"}) {
    EXPECT_FALSE(parseHttpDate(bad)) << bad;
  }
}

TEST(Dates, WallTimeMarksAndDays) {
  const WallTime t = wallTimeOf({2019, 3, 7, 18, 5, 9})->plus(0.75);
  EXPECT_EQ(format(t, "%F-%T"), "2019-03-07-18:05:09");  // fractions dropped
  EXPECT_EQ(format(t, "%Y-%m-%d"), "2019-03-07");
  auto back = parseWallTime("2019-03-07-18:05:09", "%F-%T");
  ASSERT_TRUE(back);
  // Formatting dropped the 0.75, so the reparsed value is exactly that much smaller than t.
  EXPECT_DOUBLE_EQ(t.seconds - back->seconds, 0.75);
  // Each string departs from "%F-%T" in one way: a space for the dash, a day that does not exist,
  // unpadded numbers, missing seconds, and a trailing character.
  for (const char* bad : {"2019-03-07 18:05:09", "2019-02-30-18:05:09", "2019-3-7-18:05:09",
                          "2019-03-07-18:05", "2019-03-07-18:05:09x"}) {
    EXPECT_FALSE(parseWallTime(bad, "%F-%T")) << bad;
  }
  struct Day {
    DateTime at;
    int yearDay;
  } days[] = {{{2026, 1, 1, 0, 0, 0}, 1},
              {{2026, 12, 31, 23, 59, 59}, 365},
              {{2024, 12, 31, 0, 0, 0}, 366}};
  for (const auto& d : days) EXPECT_EQ(fieldsOf(*wallTimeOf(d.at)).yearDay, d.yearDay);
  // Before 1970 a reading still falls in the second (and day) it shows.
  EXPECT_EQ(format(WallTime{-0.5}, "%F-%T"), "1969-12-31-23:59:59");
  EXPECT_EQ(format(*wallTimeOf({1969, 12, 31, 23, 0, 0}), "%F"), "1969-12-31");
  // 1969 has 365 days, so going back 365 * 86400 seconds from the epoch lands on its first
  // midnight.
  EXPECT_EQ(fieldsOf(WallTime{-86400.0 * 365}).weekday, 3);  // 1 January 1969, a Wednesday
}

TEST(Dates, BadTextGivesNothing) {
  for (const char* bad :
       {"", "yesterday", "2023-02-29", "2019-13-01", "2019-04-31", "2019-03-07-25:00:00",
        "Sun, 06 Nov 1994 08:49:37 PST", "2019-05-01 00:00:00 trailing", "10 Foo 2021 12:05:00"}) {
    EXPECT_FALSE(parseAny(bad).has_value()) << bad;
  }
  EXPECT_FALSE(parseHttpDate("Sun, 06 Nov 1994").has_value());
}

TEST(Dates, DayOfTheYearAcrossLeapYears) {
  // 1 March is day 31 + 29 + 1 = 61 in a leap year and 60 otherwise. 2000 is a leap year because
  // 400 divides it, while 1900 is divisible by 100 but not by 400 and so has 365 days.
  struct Case {
    const char* date;
    int day;
  } cases[] = {{"2024-12-31", 366}, {"2023-12-31", 365}, {"2024-03-01", 61}, {"2023-03-01", 60},
               {"2000-12-31", 366}, {"1900-12-31", 365}, {"2025-01-01", 1}};
  for (const auto& c : cases) {
    auto d = parse(c.date, "%Y-%m-%d");
    ASSERT_TRUE(d) << c.date;
    EXPECT_EQ(d->yearDay, c.day) << c.date;
    // The day of the year must also survive the trip through epoch seconds, where utcOf works it
    // out from the number alone.
    EXPECT_EQ(utcOf(*toEpochUtc(*d)).yearDay, c.day) << c.date;
  }
}

TEST(Dates, ConvertsBetweenUtcAndAZone) {
  // 2026-12-22 21:30 UTC is already the 23rd in Riyadh (UTC+3, no summer time).
  int64_t t = *toEpochUtc({2026, 12, 22, 21, 30, 0});
  auto riyadh = localOf(t, "Asia/Riyadh");
  ASSERT_TRUE(riyadh);
  EXPECT_EQ(*riyadh, (DateTime{2026, 12, 23, 0, 30, 0}));
  EXPECT_EQ(utcOffset(t, "Asia/Riyadh"), 3 * 3600);
  // Converting the local fields back must return the same instant, so the offset is removed
  // exactly as it was added.
  EXPECT_EQ(fromLocal(*riyadh, "Asia/Riyadh"), t);
  EXPECT_EQ(format(t, "%Y-%m-%d", "Asia/Riyadh"), "2026-12-23");
  EXPECT_EQ(format(t, "%Y-%m-%d"), "2026-12-22");

  // Berlin keeps summer time: +2 in July, +1 in January.
  EXPECT_EQ(utcOffset(*toEpochUtc({2026, 7, 1, 12, 0, 0}), "Europe/Berlin"), 7200);
  EXPECT_EQ(utcOffset(*toEpochUtc({2026, 1, 1, 12, 0, 0}), "Europe/Berlin"), 3600);

  EXPECT_FALSE(localOf(t, "Mars/Olympus").has_value());
  EXPECT_FALSE(localOf(t, "../../etc/passwd").has_value());
  // The formatting call returns a string, so an unknown zone shows up as empty text where localOf
  // gives an empty optional.
  EXPECT_EQ(format(t, "%F", "Mars/Olympus"), "");
}

TEST(Dates, AddsAndDiffsSeconds) {
  // Thirty seconds before the new year plus 45 seconds crosses minute, hour, day, month and year
  // at once, leaving 15 seconds into 2025.
  int64_t a = *toEpochUtc({2024, 12, 31, 23, 59, 30});
  int64_t b = addSeconds(a, 45);
  EXPECT_EQ(utcOf(b), (DateTime{2025, 1, 1, 0, 0, 15}));
  EXPECT_EQ(diffSeconds(b, a), 45);
  EXPECT_EQ(format(b, "%F-%T"), "2025-01-01-00:00:15");
}

}  // namespace
}  // namespace tarvok::engine::dates
