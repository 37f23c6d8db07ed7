#pragma once
// The maker's account on a social network whose app is on the device: the first of
// Instagram, Twitter and Facebook that is installed and whose configured address is not
// switched off ("xxx"). Found once and kept for the rest of the run; while none qualifies the
// question is asked again at the next use (the player may install one meanwhile).
#include <optional>
#include <string>

namespace tarvok::platform {
class Systemshare;
}

namespace tarvok::game {

class AppConfiguration;

class CommFollow {
 public:
  // The networks in order of preference, with their Arabic names.
  struct Network {
    const char* name;
    const char* arabicName;
  };
  static constexpr Network kNetworks[] = {
      {"instagram", "إنستغرام"}, {"twitter", "تويتر"}, {"facebook", "فيسبوك"}};
  static constexpr const char* kSwitchedOff = "xxx";

  CommFollow(const AppConfiguration& configuration, const platform::Systemshare& systemshare);

  std::optional<std::string> getMyNetworkLink();
  // The chosen network's Arabic name; empty before a link was found.
  std::string getMyNetworkName() const { return name_; }

 private:
  const AppConfiguration& configuration_;
  const platform::Systemshare& systemshare_;
  std::optional<std::string> link_;
  std::string name_;
};

}  // namespace tarvok::game
