// The command line: values that make no sense are refused with a message, never passed on.
#include "app/lib/Options.h"

#include <gtest/gtest.h>

namespace tarvok::app {
namespace {

// Each case is an option and one bad value: the result has to hold no options and an error that
// contains the option's name.
TEST(Options, NonsenseValuesAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--scale", "nan"},
      {"--scale", "0"},
      {"--scale", "inf"},
      {"--wallclock", "2026-12-22T-1:00:00Z"},
      {"--wallclock", "2026-12-22T10:-5:00Z"},
      {"--wallclock", "2026-12-22T10:00:-7Z"},
      {"--wallclock", "2026-12-22T10:00:00+03:75"},
      {"--wallclock", "2026-12-22T10:00:00+-3:00"},
      {"--uptime-ms", "-5"},
      {"--run-ms", "0"},
      {"--launch-notification", ""},
      {"--fps", "0"},
      {"--fps", "-30"},
      {"--fps", "nan"},
      {"--fps", "x"},
      {"--cache-mb", "0"},
      {"--cache-mb", "-1"},
      {"--cache-mb", "inf"},
  };
  for (const auto& args : cases) {
    ParseResult r = parseOptions(args);
    EXPECT_FALSE(r.options.has_value()) << args[0] << " " << args[1];
    EXPECT_NE(r.error.find(args[0]), std::string::npos) << r.error;
  }
}

TEST(Options, FrameRateAndCacheBudgetTakePositiveNumbers) {
  ParseResult r = parseOptions({"--fps", "60", "--cache-mb", "12.5", "--stats"});
  // Stops here on a refusal, since the lines below read through r.options.
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->frameRate, 60);
  // 12.5 is exact in binary, so plain equality holds.
  EXPECT_EQ(r.options->cacheMB, 12.5);
  EXPECT_TRUE(r.options->stats);
}

TEST(Options, WallClockFormsAndTheirOffsets) {
  struct Case {
    const char* text;
    int64_t ms;
  };
  // All four texts mean one instant, 10:00 UTC. An offset is subtracted: 13:00+03:00 is 10:00, and
  // 06:30-03:30 is 06:30 plus 3:30. Without an offset the time is read as UTC, and a space may
  // stand for the T.
  const Case cases[] = {
      {"2026-12-22T10:00:00Z", 1'797'933'600'000},
      {"2026-12-22 10:00:00", 1'797'933'600'000},
      {"2026-12-22T13:00:00+03:00", 1'797'933'600'000},
      {"2026-12-22T06:30:00-03:30", 1'797'933'600'000},
  };
  for (const auto& c : cases) EXPECT_EQ(parseIsoMs(c.text), c.ms) << c.text;
}

}  // namespace
}  // namespace tarvok::app
