/*
 * Turns the command line into an Options value or one line of error text. parseOptions walks the
 * arguments once from left to right and stops at the first it cannot accept, so a result carries
 * either options or an error. Numbers go through number, lists through splitList and times through
 * parseIsoMs; these work on their text alone and share no state. Nothing is opened, looked up or
 * printed here: file names, the device and the time zone are passed on as typed.
 */
#include "app/lib/Options.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <sstream>

namespace tarvok::app {
namespace {

// Takes the whole text or nothing: from_chars must stop exactly at the end, so "12x", " 12" and an
// empty text give none, as does a value out of T's range. A leading plus is refused, and so is a
// minus when T is unsigned.
template <class T>
std::optional<T> number(const std::string& s) {
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Empty items are dropped, so "a,,b," gives a and b. Spaces around an item stay part of it.
std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

std::optional<int64_t> parseIsoMs(const std::string& text) {
  int Y, M, D, h, m, s;
  char sep = 0;
  int used = 0;
  // %n stores how many characters were read but does not count as a conversion, so a full match
  // returns 7, not 8. used is set only when the match got that far.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &Y, &M, &D, &sep, &h, &m, &s,
                  &used) != 7 ||
      (sep != 'T' && sep != ' ')) {
    return std::nullopt;
  }
  // The fields are read with %d, which takes a sign: "-1" would be normalised into another day.
  if (M < 1 || M > 12 || D < 1 || D > 31 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 60) {
    return std::nullopt;
  }
  // For 2026-12-22T13:00:00+03:00 used is 19 and rest is "+03:00".
  std::string rest = text.substr(static_cast<size_t>(used));
  int64_t offset = 0;
  if (rest.empty() || rest == "Z") {
    offset = 0;
  } else if ((rest[0] == '+' || rest[0] == '-') && rest.size() == 6 && rest[3] == ':') {
    // number refuses a second plus but reads a minus, so "+-3:00" gets as far as the range check
    // below and fails there.
    auto oh = number<int>(rest.substr(1, 2)), om = number<int>(rest.substr(4, 2));
    if (!oh || !om || *oh < 0 || *oh > 23 || *om < 0 || *om > 59) return std::nullopt;
    offset = (*oh * 3600 + *om * 60) * (rest[0] == '+' ? 1 : -1);
  } else {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = Y - 1900;
  tm.tm_mon = M - 1;
  tm.tm_mday = D;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  // timegm reads the fields as UTC whatever the machine's own zone. A zone east of Greenwich is
  // ahead of UTC, so its offset is subtracted: 13:00:00 at +03:00 less 10800 seconds is 10:00:00
  // UTC. A second of 60 carries into the next minute.
  int64_t secs = static_cast<int64_t>(timegm(&tm)) - offset;
  return secs * 1000;
}

std::string usage() {
  return "usage: tarvok [--headless [--driver]] [options]\n"
         "  --data-dir DIR        documents folder (stores, caches)\n"
         "  --res-dir DIR         resources folder (default: next to the executable)\n"
         "  --device NAME         device profile: desktop, iphone4, iphonex, ipad, android,\n"
         "                        android-small, kindle\n"
         "  --seed N              seed of the game's random generator\n"
         "  --wallclock ISO8601   the device's wall clock at start (headless)\n"
         "  --timezone TZ         the device's time zone (default UTC)\n"
         "  --uptime-ms N         the device's time since boot at start (headless)\n"
         "  --time-source URL|off the network clock's time source\n"
         "  --config FILE         configuration values (a JSON object)\n"
         "  --installed LIST      social apps on the device, comma-separated\n"
         "  --ads on|off          off: every ad request fails, as without a network\n"
         "  --launch-notification FILE  launched from the notification in FILE (JSON)\n"
         "  --guidance on|off     test hook (headless): off, levels play without the avatar's\n"
         "                        guidance and the first level's tutorial\n"
         "  --crash-at STEP       test hook (headless): SIGKILL at that step of the first\n"
         "                        update written to several stores (journal, a store's name)\n"
         "  --scale S             frame and screenshot pixels per content unit (default:\n"
         "                        frame 0.5, screenshots 1)\n"
         "  --window WxH          window size in pixels\n"
         "  --run-ms N            end the run after N milliseconds (a smoke test)\n"
         "  --screenshot FILE     with --run-ms: write the last frame there\n"
         "  --stats               the window: print the frame statistics at exit\n"
         "  --fps N               frames a second (default 30)\n"
         "  --cache-mb N          budget of decoded pictures and their copies (default 48)\n";
}

// An option given twice keeps its last value; a second list replaces the first.
ParseResult parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so that the loop does not read it again as an option. When nothing
    // follows, it fails and leaves out as it was.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    // The reference a was bound before value moved i on, so the message names the option and not
    // its value.
    auto bad = [&](const std::string& why) { return ParseResult{std::nullopt, a + ": " + why}; };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--driver") {
      o.driver = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad option later in the line still gives an error instead
      // of help.
      o.help = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return bad("needs a folder");
    } else if (a == "--res-dir") {
      if (!value(o.resDir)) return bad("needs a folder");
    } else if (a == "--device") {
      if (!value(o.device)) return bad("needs a profile name");
    } else if (a == "--seed") {
      // The assignment sits inside the test: a text that is no number leaves the seed empty, and
      // the parse ends there.
      if (!value(v) || !(o.seed = number<uint64_t>(v))) return bad("needs a whole number");
    } else if (a == "--wallclock") {
      if (!value(v) || !(o.wallclockMs = parseIsoMs(v))) {
        return bad("needs a time such as 2026-12-22T10:00:00Z");
      }
    } else if (a == "--timezone") {
      if (!value(o.timezone) || o.timezone.empty()) return bad("needs a time zone name");
    } else if (a == "--uptime-ms") {
      auto n = value(v) ? number<int64_t>(v) : std::nullopt;
      // Zero is accepted here, unlike for --run-ms.
      if (!n || *n < 0) return bad("needs a whole number of milliseconds");
      o.uptimeMs = *n;
    } else if (a == "--time-source") {
      if (!value(v)) return bad("needs an address or off");
      // Goes through v because value fills a plain string, while timeSource is optional to tell
      // "not given" from a given text.
      o.timeSource = v;
    } else if (a == "--config") {
      if (!value(o.configFile)) return bad("needs a file");
    } else if (a == "--ads") {
      if (!value(v) || (v != "on" && v != "off")) return bad("needs on or off");
      o.adsOn = v == "on";
    } else if (a == "--installed") {
      if (!value(v)) return bad("needs a list");
      o.installed = splitList(v);
    } else if (a == "--guidance") {
      if (!value(v) || (v != "on" && v != "off")) return bad("needs on or off");
      o.guidance = v == "on";
    } else if (a == "--crash-at") {
      if (!value(o.crashAt) || o.crashAt.empty()) return bad("needs a step");
    } else if (a == "--launch-notification") {
      if (!value(o.launchNotificationFile) || o.launchNotificationFile.empty()) {
        return bad("needs a file");
      }
    } else if (a == "--scale") {
      auto n = value(v) ? number<double>(v) : std::nullopt;
      if (!n || !(*n > 0 && *n <= 4)) return bad("needs a number between 0 and 4");  // NaN too
      o.scale = *n;
    } else if (a == "--window") {
      int w = 0, h = 0;
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 100 || h < 100) {
        return bad("needs a size such as 450x800");
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else if (a == "--run-ms") {
      auto n = value(v) ? number<int64_t>(v) : std::nullopt;
      // Zero is refused because a runMs of 0 means a run without an end.
      if (!n || *n <= 0) return bad("needs a positive number of milliseconds");
      o.runMs = *n;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--fps") {
      auto n = value(v) ? number<double>(v) : std::nullopt;
      // from_chars also reads "nan" and "inf"; asking for the good range and negating it turns
      // both away.
      if (!n || !(*n > 0 && *n <= 1000)) return bad("needs a positive number of frames a second");
      o.frameRate = *n;
    } else if (a == "--cache-mb") {
      auto n = value(v) ? number<double>(v) : std::nullopt;
      if (!n || !(*n > 0 && *n <= 1e6)) return bad("needs a positive number of megabytes");
      o.cacheMB = *n;
    } else if (a == "--screenshot") {
      if (!value(o.screenshotAtExit) || o.screenshotAtExit.empty()) return bad("needs a file");
    } else {
      return ParseResult{std::nullopt, "unknown option " + a};
    }
  }
  if (o.driver && !o.headless) o.headless = true;  // the driver always runs headless
  return ParseResult{o, {}};
}

}  // namespace tarvok::app
