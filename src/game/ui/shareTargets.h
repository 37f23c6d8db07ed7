#pragma once
// A share target (a social network the player can post to): its name and Arabic name,
// whether its app is on the device, and its list and round icons. The share dialog and the
// share-icon row ask for the targets by name, always in the same order.
#include <memory>
#include <string>

namespace tarvok::platform {
class Systemshare;
}

namespace tarvok::game {

// Every share target, in the order the game offers them.
struct ShareTargetName {
  const char* name;
  const char* arabicName;
};
inline constexpr ShareTargetName kShareTargetList[] = {
    {"facebook", "فيسبوك"},
    {"twitter", "تويتر"},
    {"instagram", "إنستغرام"},
    {"whatsapp", "واتساب"},
};

class ShareTarget {
 public:
  virtual ~ShareTarget() = default;
  virtual const std::string& name() const = 0;
  virtual const std::string& getArabicName() const = 0;
  virtual bool isInstalled() const = 0;
  // The list icon's picture; empty when the target is not installed.
  virtual std::string getIcon() const = 0;
  // The round icon's picture; empty when the target is not installed.
  virtual std::string getCircleIcon() const = 0;
};

class ShareTargets {
 public:
  virtual ~ShareTargets() = default;
  virtual std::unique_ptr<ShareTarget> make(const std::string& name,
                                            const std::string& arabicName) const = 0;
};

// Targets as the native extension reports them: Facebook always counts as installed (its
// posts also go through the web), every other network when its app is on the device;
// decided once, when the target is made.
class InstalledShareTargets final : public ShareTargets {
 public:
  explicit InstalledShareTargets(const platform::Systemshare& systemshare)
      : systemshare_(systemshare) {}
  std::unique_ptr<ShareTarget> make(const std::string& name,
                                    const std::string& arabicName) const override;

 private:
  const platform::Systemshare& systemshare_;
};

}  // namespace tarvok::game
