#include "game/services/crash_report.h"

#include "game/config/app_configuration.h"
#include "game/services/textLimits.h"
#include "platform/analytics.h"

namespace tarvok::game {

bool CrashReport::on() const {
  return config_.getBool(AppConfiguration::useCrashLog);
}

void CrashReport::configure() {
  if (started_ || !on()) return;
  // iOS takes one switch, off; the other platforms take two: the first on, the second off.
  service_.start(ios_ ? std::vector<bool>{false} : std::vector<bool>{true, false});
  started_ = true;
}

void CrashReport::log(const std::string& text) {
  if (!started_ || !on()) return;
  service_.breadcrumb(text_limits::oneLine(text, kMaxLine));
}

}  // namespace tarvok::game
