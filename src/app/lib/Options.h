#pragma once
// Command-line options of the tarvok program (window and headless).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvok::app {

struct Options {
  bool headless = false;
  bool driver = false;
  std::string dataDir;  // empty: $XDG_DATA_HOME/tarvok (window) or a fresh temp dir
  std::string resDir;   // empty: "resources" next to the executable
  std::string device = "desktop";
  std::optional<uint64_t> seed;        // empty: the start time in seconds
  std::optional<int64_t> wallclockMs;  // empty: the real time
  std::string timezone = "UTC";
  int64_t uptimeMs = 3600000;
  std::optional<std::string> timeSource;  // "off" or an address; empty: the build's constant
  std::string configFile;
  std::vector<std::string> installed;
  bool adsOn = true;                   // --ads off: every ad request fails
  std::string launchNotificationFile;  // the notification the program is launched from
  // Test hook (headless): off, the level scene plays without the avatar's guidance and the
  // first level's tutorial, for scripts about something else.
  bool guidance = true;
  std::string crashAt;  // headless test hook: dies at this step of an update over several stores
  // Pixels per content unit of the frame and the screenshots; none: the frame at half size,
  // the screenshots at full size.
  std::optional<double> scale;
  int windowWidth = 0, windowHeight = 0;  // 0: the device profile's size scaled to fit
  // Ends the run after this many milliseconds (a smoke test of the window); 0 runs until closed.
  int64_t runMs = 0;
  // Window: writes the last frame there when the run ends.
  std::string screenshotAtExit;
  // Window: prints the frame statistics at exit.
  bool stats = false;
  // Frames a second, and the byte budget of decoded pictures and their screen-sized copies.
  double frameRate = 30;
  double cacheMB = 48;
  bool help = false;
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

// "2026-12-22T10:00:00Z", "2026-12-22T13:00:00+03:00" or "2026-12-22 10:00:00" (UTC).
std::optional<int64_t> parseIsoMs(const std::string& text);

}  // namespace tarvok::app
