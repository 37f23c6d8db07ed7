/*
 * Builds share targets that carry their names and an installed flag fixed at construction. An app
 * installed later is noticed only when a new target is made.
 */
#include "game/ui/shareTargets.h"

#include "platform/systemshare.h"

namespace tarvok::game {

namespace {

class InstalledTarget final : public ShareTarget {
 public:
  InstalledTarget(std::string name, std::string arabicName, bool installed)
      : name_(std::move(name)), arabicName_(std::move(arabicName)), installed_(installed) {}
  const std::string& name() const override { return name_; }
  const std::string& getArabicName() const override { return arabicName_; }
  bool isInstalled() const override { return installed_; }
  std::string getIcon() const override {
    // The name goes into the path unchanged: "twitter" gives res/ui/share_twitter.png.
    return installed_ ? "res/ui/share_" + name_ + ".png" : std::string();
  }
  std::string getCircleIcon() const override {
    return installed_ ? "res/ui/button_circle_" + name_ + ".png" : std::string();
  }

 private:
  std::string name_, arabicName_;
  bool installed_;
};

}  // namespace

std::unique_ptr<ShareTarget> InstalledShareTargets::make(const std::string& name,
                                                         const std::string& arabicName) const {
  // The name test comes first, so systemshare is not asked about Facebook and its icons are given
  // even without the app.
  const bool installed = name == "facebook" || systemshare_.isServiceInstalled(name);
  return std::make_unique<InstalledTarget>(name, arabicName, installed);
}

}  // namespace tarvok::game
