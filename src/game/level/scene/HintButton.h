#pragma once
// The in-level button of one hint kind: the hint's icon, a badge with the credits held (a
// plus badge at none, inviting the player to get more) and an on/off state. Switched off it
// wears a dimming layer and swallows taps. It makes no tap sound of its own: the scene plays
// the hint's sound when the hint is used.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"

namespace tarvok::engine {
class Assets;
class Image;
class Text;
}  // namespace tarvok::engine

namespace tarvok::game {

class Utils;

class HintButton {
 public:
  static constexpr const char* kOverlay = "res/ui/button_hint_overlay.png";
  static constexpr const char* kTag = "res/ui/hint_number_tag.png";
  static constexpr const char* kTagPlus = "res/ui/hint_number_tag_plus.png";
  static constexpr const char* kOverlayName = "hintOverlay";
  static constexpr double kSize = 110;  // the dimming layer's size; the icon is fitted to it
  static constexpr double kCountSize = 32;
  static constexpr double kCountShift = 2;
  // The share of the badge's width the count may take.
  static constexpr double kCountRoom = 0.7;

  struct Options {
    engine::Group* parent = nullptr;
    std::string icon;
    std::function<void()> apply;
    int64_t count = 0;
    bool enabled = false;
  };

  HintButton(engine::Assets& assets, Utils& utils, const std::string& numFont, Options options);
  HintButton(const HintButton&) = delete;
  HintButton& operator=(const HintButton&) = delete;

  void setHintsCount(int64_t count);
  void setEnabled(bool on);
  // A tap: the owner's action, only while switched on.
  void hintClicked();

  bool enabled() const { return enabled_; }
  // Whether a button's group shows it enabled (no dimming layer over it).
  static bool looksEnabled(const engine::Group& group);
  int64_t count() const { return count_; }
  engine::Group& group() const { return *group_; }
  engine::Image& badge() const { return *badge_; }
  engine::Text* countText() const { return countText_.get(); }  // none on the plus badge
  engine::Image* overlay() const { return overlay_.get(); }     // only while switched off

 private:
  void badgeToFront();

  engine::Assets& assets_;
  Utils& utils_;
  std::string numFont_;
  std::function<void()> apply_;
  int64_t count_ = 0;
  bool enabled_ = false;
  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::Image> icon_, badge_, overlay_;
  std::shared_ptr<engine::Text> countText_;
};

}  // namespace tarvok::game
