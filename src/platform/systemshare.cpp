/*
 * Writes each share as a JSON file in the outbox folder, with a copy of the picture beside it when
 * one can be read, and records it in the event log. share() and systemSharePanel() draw from one
 * number sequence, so a number belongs to one post.
 */
#include "platform/systemshare.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Clock.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace tarvok::platform {

DesktopSystemshare::DesktopSystemshare(engine::Storage& storage, const engine::Clock& clock,
                                       engine::EventLog& events, bool iosReadings,
                                       std::vector<std::string> installed, OpenAddress open)
    : storage_(storage), clock_(clock), events_(events), ios_(iosReadings), open_(std::move(open)) {
  setInstalled(installed);
}

void DesktopSystemshare::setInstalled(const std::vector<std::string>& installed) {
  installed_ = std::set<std::string>(installed.begin(), installed.end());
}

// Posts of earlier runs stay in the outbox; numbering goes on after them.
std::string DesktopSystemshare::nextOutboxName() {
  // posted_ begins at 0 in each run, so the loop steps over numbers already on disk: with
  // 0001.json and 0002.json there, the first name is "outbox/0003". Only the .json file marks a
  // number as taken, so each post has to write one.
  for (;;) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s/%04d", kOutbox, ++posted_);
    if (!storage_.exists(engine::Folder::Documents, std::string(buf) + ".json")) return buf;
  }
}

void DesktopSystemshare::share(const std::string& network, const std::string& text,
                               const std::string& picturePath) {
  const std::string name = nextOutboxName();
  nlohmann::json post{{"network", network}, {"text", text}, {"picture", picturePath}};
  std::ifstream in(picturePath, std::ios::binary);
  if (in) {
    std::stringstream bytes;
    bytes << in.rdbuf();
    // A dot before the last slash belongs to a folder: "/a.b/pic" has no extension, "/a/pic.png"
    // has ".png".
    auto dot = picturePath.rfind('.');
    std::string ext = dot == std::string::npos || picturePath.find('/', dot) != std::string::npos
                          ? ""
                          : picturePath.substr(dot);
    if (storage_.write(engine::Folder::Documents, name + ext, bytes.str())) {
      // Set only after a successful write, so the event names an outbox copy only when there is
      // one.
      post["copy"] = name + ext;
    }
  } else {
    engine::logLine("systemshare", "no picture at " + picturePath);
  }
  // Invalid UTF-8 in the text becomes the replacement character; with the default handler dump()
  // would throw.
  storage_.write(engine::Folder::Documents, name + ".json",
                 post.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  nlohmann::json ev{
      {"kind", "share"}, {"network", network}, {"text", text}, {"picture", picturePath}};
  if (post.contains("copy")) ev["outbox"] = post["copy"];
  events_.record(std::move(ev));
}

void DesktopSystemshare::systemSharePanel(const std::string& text) {
  const std::string name = nextOutboxName();
  storage_.write(engine::Folder::Documents, name + ".json",
                 nlohmann::json{{"panel", true}, {"text", text}}.dump(
                     -1, ' ', false, nlohmann::json::error_handler_t::replace));
  events_.record({{"kind", "sharePanel"}, {"text", text}});
}

bool DesktopSystemshare::isServiceInstalled(const std::string& network) const {
  return installed_.count(network) > 0;
}

void DesktopSystemshare::openApp(const std::string& address) {
  if (open_) {
    open_(address);
  } else {
    events_.record({{"kind", "openURL"}, {"address", address}});
  }
}

double DesktopSystemshare::getUpTime() const {
  const int64_t ms = clock_.bootMs();
  // 90500 ms reads as 90.5 on iOS and 90500 elsewhere.
  return ios_ ? static_cast<double>(ms) / 1000.0 : static_cast<double>(ms);
}

}  // namespace tarvok::platform
