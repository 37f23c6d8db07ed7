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
    auto got = parseAny(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, (DateTime{c.y, c.mo, c.d, c.h, c.mi, c.s})) << c.text;
  }
  EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(parse("2019-03-07-18:05:09", "%F-%T")->hour, 18);
}

TEST(Dates, BadTextGivesNothing) {
  for (const char* bad : {"", "yesterday", "2023-02-29", "2019-13-01", "2019-04-31",
                          "2019-03-07-25:00:00", "Sun, 06 Nov 1994 08:49:37 PST",
                          "2019-05-01 00:00:00 trailing", "10 Foo 2021 12:05:00"}) {
    EXPECT_FALSE(parseAny(bad).has_value()) << bad;
  }
  EXPECT_FALSE(parseHttpDate("Sun, 06 Nov 1994").has_value());
}

TEST(Dates, DayOfTheYearAcrossLeapYears) {
  struct Case {
    const char* date;
    int day;
  } cases[] = {{"2024-12-31", 366}, {"2023-12-31", 365}, {"2024-03-01", 61},
               {"2023-03-01", 60},  {"2000-12-31", 366}, {"1900-12-31", 365},
               {"2025-01-01", 1}};
  for (const auto& c : cases) {
    auto d = parse(c.date, "%Y-%m-%d");
    ASSERT_TRUE(d) << c.date;
    EXPECT_EQ(d->yearDay, c.day) << c.date;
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
  EXPECT_EQ(fromLocal(*riyadh, "Asia/Riyadh"), t);
  EXPECT_EQ(format(t, "%Y-%m-%d", "Asia/Riyadh"), "2026-12-23");
  EXPECT_EQ(format(t, "%Y-%m-%d"), "2026-12-22");

  // Berlin keeps summer time: +2 in July, +1 in January.
  EXPECT_EQ(utcOffset(*toEpochUtc({2026, 7, 1, 12, 0, 0}), "Europe/Berlin"), 7200);
  EXPECT_EQ(utcOffset(*toEpochUtc({2026, 1, 1, 12, 0, 0}), "Europe/Berlin"), 3600);

  EXPECT_FALSE(localOf(t, "Mars/Olympus").has_value());
  EXPECT_FALSE(localOf(t, "../../etc/passwd").has_value());
  EXPECT_EQ(format(t, "%F", "Mars/Olympus"), "");
}

TEST(Dates, AddsAndDiffsSeconds) {
  int64_t a = *toEpochUtc({2024, 12, 31, 23, 59, 30});
  int64_t b = addSeconds(a, 45);
  EXPECT_EQ(utcOf(b), (DateTime{2025, 1, 1, 0, 0, 15}));
  EXPECT_EQ(diffSeconds(b, a), 45);
  EXPECT_EQ(format(b, "%F-%T"), "2025-01-01-00:00:15");
}

}  // namespace
}  // namespace tarvok::engine::dates
