#include "engine/system/System.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"

namespace tarvok::engine {
namespace {
constexpr const char* kTag = "system";
}

DesktopSystem::DesktopSystem(bool headless, DeviceProfile device, EventLog& log)
    : headless_(headless), device_(std::move(device)), log_(log) {}

bool DesktopSystem::acceptableAddress(const std::string& a) {
  // scheme ":" rest, the scheme a letter then letters, digits, "+", "-" or "."
  size_t colon = a.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= a.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(a[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    char ch = a[i];
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-' && ch != '.') {
      return false;
    }
  }
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(a[i]))));
  }
  // A local file or a desktop entry would run things on the machine: never from the game.
  if (scheme == "file" || scheme == "javascript" || scheme == "data") return false;
  for (char ch : a) {
    if (static_cast<unsigned char>(ch) < 0x20) return false;
  }
  return true;
}

bool DesktopSystem::openURL(const std::string& address) {
  if (!acceptableAddress(address)) {
    logLine(kTag, "refused to open \"" + address + "\"");
    return false;
  }
  log_.record({{"kind", "openURL"}, {"address", address}});
  if (headless_) return true;
  // Double fork so the opener never becomes a zombie of ours; exec with an argument vector.
  pid_t child = fork();
  if (child < 0) {
    logLine(kTag, "cannot start xdg-open");
    return false;
  }
  if (child == 0) {
    pid_t grandchild = fork();
    if (grandchild == 0) {
      setsid();
      const char* argv[] = {"xdg-open", address.c_str(), nullptr};
      execvp("xdg-open", const_cast<char* const*>(argv));
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void DesktopSystem::requestExit() {
  if (!exit_) log_.record({{"kind", "exit"}});
  exit_ = true;
}

}  // namespace tarvok::engine
