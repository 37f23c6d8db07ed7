// Time zones read from zone files: the system's, and small ones built here byte by byte so the
// table, its closing rule and bad files are tested whatever tzdata the machine has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/time/Dates.h"
#include "support/TempFolder.h"

namespace tarvok::engine::dates {
namespace {

int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return toEpochUtc({y, mo, d, h, mi, s}).value();
}

// A version 2 zone file: one type per offset (type 0 first), a table of transitions, and an
// optional closing POSIX TZ string.
struct TzifSpec {
  struct Type {
    int32_t offset;
    bool dst;
    std::string abbr;
  };
  std::vector<Type> types;
  std::vector<std::pair<int64_t, uint8_t>> transitions;
  std::string footer;
};

void be(std::string& out, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

std::string tzif(const TzifSpec& z) {
  std::string chars;
  std::vector<size_t> abbrAt;
  for (const auto& t : z.types) abbrAt.push_back(chars.size()), chars += t.abbr + '\0';
  auto block = [&](int timeSize) {
    std::string b = "TZif2";
    b.append(15, '\0');
    for (uint64_t count :
         {uint64_t{0}, uint64_t{0}, uint64_t{0}, static_cast<uint64_t>(z.transitions.size()),
          static_cast<uint64_t>(z.types.size()), static_cast<uint64_t>(chars.size())}) {
      be(b, count, 4);
    }
    for (const auto& tr : z.transitions) be(b, static_cast<uint64_t>(tr.first), timeSize);
    for (const auto& tr : z.transitions) b += static_cast<char>(tr.second);
    for (size_t i = 0; i < z.types.size(); ++i) {
      be(b, static_cast<uint32_t>(z.types[i].offset), 4);
      b += static_cast<char>(z.types[i].dst ? 1 : 0);
      b += static_cast<char>(abbrAt[i]);
    }
    return b + chars;
  };
  return block(4) + block(8) + "\n" + z.footer + "\n";
}

// A Berlin-like zone whose table ends in 2010; the rule carries it on.
TzifSpec centralEurope(std::string footer = "CET-1CEST,M3.5.0,M10.5.0/3") {
  TzifSpec z;
  z.types = {{3600, false, "CET"}, {7200, true, "CEST"}};
  z.transitions = {{utc(2009, 3, 29, 1), 1},
                   {utc(2009, 10, 25, 1), 0},
                   {utc(2010, 3, 28, 1), 1},
                   {utc(2010, 10, 31, 1), 0}};
  z.footer = std::move(footer);
  return z;
}

TEST(Zone, TableThenClosingRule) {
  auto z = Zone::fromTzif(tzif(centralEurope()), "Test/Central");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->name(), "Test/Central");
  struct Case {
    int64_t at;
    int64_t offset;
    const char* abbr;
  } cases[] = {
      {utc(2000, 7, 1), 3600, "CET"},  // before the table: its first type
      {utc(2009, 7, 1), 7200, "CEST"},
      {utc(2010, 10, 31, 0, 59, 59), 7200, "CEST"},
      {utc(2010, 10, 31, 1), 3600, "CET"},
      // Past the table, the rule: last Sunday of March 01:00 UTC to last Sunday of October.
      {utc(2011, 3, 27, 0, 59, 59), 3600, "CET"},
      {utc(2011, 3, 27, 1), 7200, "CEST"},
      {utc(2040, 7, 1), 7200, "CEST"},
      {utc(2040, 10, 28, 0, 59, 59), 7200, "CEST"},
      {utc(2040, 10, 28, 1), 3600, "CET"},
      {utc(2040, 12, 31, 23), 3600, "CET"},
      {utc(2041, 1, 1, 1), 3600, "CET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utcOf(c.at).year);
    EXPECT_EQ(z->offsetAt(c.at), c.offset) << c.at;
    EXPECT_EQ(z->abbreviationAt(c.at), c.abbr) << c.at;
    EXPECT_EQ(z->isDaylightTimeAt(c.at), c.offset == 7200) << c.at;
  }
  EXPECT_EQ(z->format(utc(2040, 7, 1, 10), "%F %T %Z %z"), "2040-07-01 12:00:00 CEST +0200");
}

TEST(Zone, RuleFormsAndSouthernSummers) {
  struct Case {
    const char* footer;
    int64_t at;
    int64_t offset;
  } cases[] = {
      // Summer across the year end (Sydney-like): daylight from October to April.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2050, 1, 15), 11 * 3600},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2050, 7, 15), 10 * 3600},
      // Quoted names, a negative offset and hours past 24 in the change time.
      {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", utc(2050, 7, 1), -2 * 3600},
      {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", utc(2050, 12, 1), -3 * 3600},
      {"IST-2IDT,M3.4.4/26,M10.5.0", utc(2050, 6, 1), 3 * 3600},
      // Julian days, with and without 29 February.
      {"XST5XDT,J60,J300", utc(2052, 3, 2, 12), -4 * 3600},  // J60 is 1 March even in leap years
      {"XST5XDT,J60,J300", utc(2052, 2, 29, 12), -5 * 3600},
      {"XST5XDT,59,300", utc(2052, 2, 29, 12), -4 * 3600},  // day 59 counts from 0: 29 February
      // No daylight time at all, and an offset with minutes.
      {"<+0530>-5:30", utc(2050, 6, 1), 5 * 3600 + 1800},
  };
  for (const auto& c : cases) {
    TzifSpec spec = centralEurope(c.footer);
    spec.types[0].offset = 0;  // the table (ending 2010) plays no part after it
    auto z = Zone::fromTzif(tzif(spec));
    ASSERT_TRUE(z) << c.footer;
    EXPECT_EQ(z->offsetAt(c.at), c.offset)
        << c.footer << " at " << formatFields(utcOf(c.at), "%F %T");
  }
}

TEST(Zone, WithoutAUsableRuleTheLastOffsetStays) {
  for (const char* footer : {"", "nonsense,,", "CET-1CEST,M13.5.0,M10.5.0"}) {
    auto z = Zone::fromTzif(tzif(centralEurope(footer)));
    ASSERT_TRUE(z) << footer;
    EXPECT_EQ(z->offsetAt(utc(2040, 7, 1)), 3600) << footer;
  }
}

TEST(Zone, LocalTimesThatAClockChangeSkipsOrRepeats) {
  auto z = Zone::fromTzif(tzif(centralEurope()));
  ASSERT_TRUE(z);
  struct Case {
    DateTime local;
    int64_t expected;
  } cases[] = {
      {{2040, 7, 1, 12, 0, 0}, utc(2040, 7, 1, 10)},
      {{2040, 1, 1, 12, 0, 0}, utc(2040, 1, 1, 11)},
      // 25 March 2040, 02:30 does not exist: read with winter's offset, it is 03:30 summer time.
      {{2040, 3, 25, 2, 30, 0}, utc(2040, 3, 25, 1, 30)},
      // 28 October 2040, 02:30 happens twice: the earlier, still in summer time.
      {{2040, 10, 28, 2, 30, 0}, utc(2040, 10, 28, 0, 30)},
      {{2010, 10, 31, 2, 30, 0}, utc(2010, 10, 31, 0, 30)},  // the same inside the table
  };
  for (const auto& c : cases) {
    EXPECT_EQ(z->fromLocal(c.local), c.expected) << formatFields(c.local, "%F %T");
  }
  EXPECT_FALSE(z->fromLocal({2040, 2, 30, 0, 0, 0}));
  // Round trip on every hour of a day with a change.
  for (int64_t t = utc(2040, 10, 27, 20); t < utc(2040, 10, 28, 6); t += 900) {
    EXPECT_LE(z->fromLocal(z->localOf(t)).value(), t);
    EXPECT_EQ(z->localOf(*z->fromLocal(z->localOf(t))), z->localOf(t));
  }
}

TEST(Zone, BadFilesAreRefused) {
  std::string good = tzif(centralEurope());
  std::vector<std::pair<const char*, std::string>> bad = {
      {"empty", ""},
      {"not a zone file", "TZif2 garbage"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"wrong magic", "TZIF" + good.substr(4)},
  };
  TzifSpec outOfRange = centralEurope();
  outOfRange.transitions[1].second = 7;  // no type 7
  bad.emplace_back("type index out of range", tzif(outOfRange));
  TzifSpec unsorted = centralEurope();
  std::swap(unsorted.transitions[0], unsorted.transitions[3]);
  bad.emplace_back("transitions out of order", tzif(unsorted));
  TzifSpec noTypes = centralEurope();
  noTypes.types.clear();
  noTypes.transitions.clear();
  bad.emplace_back("no types", tzif(noTypes));
  for (const auto& [what, bytes] : bad) EXPECT_FALSE(Zone::fromTzif(bytes)) << what;
}

TEST(Zone, NamesStayInsideTheZoneFolder) {
  namespace fs = std::filesystem;
  test::TempFolder scratch;
  const fs::path root = scratch.path();
  fs::create_directories(root / "zones" / "Test");
  std::ofstream(root / "zones" / "Test" / "Central", std::ios::binary) << tzif(centralEurope());
  std::ofstream(root / "outside", std::ios::binary) << tzif(centralEurope());
  std::error_code ec;
  fs::create_symlink(root / "outside", root / "zones" / "Test" / "Out", ec);
  const fs::path dir = root / "zones";

  EXPECT_TRUE(Zone::load("Test/Central", dir));
  EXPECT_EQ(Zone::load("Test/Central", dir)->name(), "Test/Central");
  for (const char* name : {"", "/etc/passwd", "../outside", "Test/../../outside", "Test/Out",
                           "Test", "Test/Nowhere", "Test/Central\n", "Test/Cent?al"}) {
    EXPECT_FALSE(Zone::load(name, dir)) << name;
  }
  for (const char* name : {"UTC", "GMT", "Etc/UTC"}) {
    auto z = Zone::load(name, dir);  // no file needed
    ASSERT_TRUE(z) << name;
    EXPECT_EQ(z->offsetAt(utc(2026, 7, 1)), 0);
  }
}

TEST(Zone, SystemZoneFiles) {
  auto riyadh = Zone::load("Asia/Riyadh");
  auto berlin = Zone::load("Europe/Berlin");
  if (!riyadh || !berlin) GTEST_SKIP() << "no zone files here";
  EXPECT_EQ(riyadh->offsetAt(utc(2026, 12, 22, 12)), 3 * 3600);
  EXPECT_EQ(berlin->offsetAt(utc(2026, 12, 22, 12)), 3600);
  EXPECT_EQ(berlin->offsetAt(utc(2026, 7, 1, 12)), 7200);
  // Beyond the table of any file (fat files end in 2037).
  EXPECT_EQ(berlin->offsetAt(utc(2090, 7, 1, 12)), 7200);
  EXPECT_EQ(berlin->offsetAt(utc(2090, 12, 1, 12)), 3600);
  EXPECT_EQ(berlin->format(utc(2090, 12, 1, 12), "%H:%M %Z"), "13:00 CET");
  EXPECT_FALSE(Zone::load("Nowhere/City"));
  EXPECT_FALSE(Zone::load("../../etc/passwd"));
  EXPECT_FALSE(knownZone("../../etc/passwd"));
  EXPECT_TRUE(knownZone("Asia/Riyadh"));
}

TEST(Zone, ReadersOnManyThreadsAgree) {
  auto berlin = Zone::load("Europe/Berlin");
  if (!berlin) GTEST_SKIP() << "no zone files here";
  // Conversions share no state: a Zone value is read-only and the name-based calls read their
  // own copy, so threads asking about different zones at once each get their own answer.
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      const char* zone = i % 2 ? "Asia/Riyadh" : "Europe/Berlin";
      const int64_t expected = i % 2 ? 3 * 3600 : 7200;
      for (int k = 0; k < 200; ++k) {
        if (utcOffset(utc(2026, 7, 1, 12), zone) != expected) ++wrong[i];
        if (i % 2 == 0 && berlin->offsetAt(utc(2026, 7, 1, 12)) != 7200) ++wrong[i];
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(wrong[i], 0) << i;
}

}  // namespace
}  // namespace tarvok::engine::dates
