#pragma once
// The narrow faces of the ad facades that a screen calls: what the level scene asks of the
// full-screen ads, the banner, the video and consent, and what the home screen and the wheel
// ask of them. The facades implement them; a screen
// test can hand a screen a fake of one.
#include <cstdint>
#include <string>

namespace tarvok::game {

class FullscreenAdsFace {
 public:
  virtual ~FullscreenAdsFace() = default;
  // Each question shown in level play: loads "P1".
  virtual void questionShown() = 0;
  // Next after a correct answer, the pins running out, leaving level play for the menu.
  virtual void levelMoment() = 0;
  // The tracking explanation at this placement, when it is due; whether it was shown.
  virtual bool showIDFA(const std::string& name) = 0;
  // Shows the placement's ad unless one was shown within spanSec.
  virtual void showImmediateWithSpan(const std::string& name, int64_t spanSec,
                                     bool refreshIfStale) = 0;
};

class BannerFace {
 public:
  virtual ~BannerFace() = default;
  // Loads one for a later screen without showing it.
  virtual void load() = 0;
  virtual void show(const std::string& position = "") = 0;
  virtual void hide() = 0;
  // The room to keep at the bottom, in content pixels.
  virtual double Height() const = 0;
};

class VideoPreload {
 public:
  virtual ~VideoPreload() = default;
  // Keeps one rewarded video loaded.
  virtual void load() = 0;
};

class RewardedVideoFace : public VideoPreload {
 public:
  virtual bool isAvailable() const = 0;
  // Shows the loaded video; the reward comes through the shell's handler.
  virtual void show() = 0;
};

class ConsentAsk {
 public:
  enum class Placement { Entrance = 1, LevelFinished = 2 };
  virtual ~ConsentAsk() = default;
  // The consent form or the own notice when this moment calls for one; whether one showed.
  virtual bool possibleShowConsent(Placement moment) = 0;
};

class OfferwallFace {
 public:
  virtual ~OfferwallFace() = default;
  // At least one offer wall is configured.
  virtual bool isEnabled() const = 0;
  // Opens the chosen wall.
  virtual void show() = 0;
};

// The ads the level scene calls, each empty in a run or a test without it.
struct LevelAds {
  FullscreenAdsFace* fullscreen = nullptr;
  BannerFace* banner = nullptr;
  VideoPreload* video = nullptr;
  ConsentAsk* consent = nullptr;
};

// The home screen's: the entrance ad of the play button, the banner hidden and loaded.
struct MenuAds {
  FullscreenAdsFace* fullscreen = nullptr;
  BannerFace* banner = nullptr;
};

// The wheel's: the earn-a-spin video and the entrance ad of its home button.
struct WheelAds {
  FullscreenAdsFace* fullscreen = nullptr;
  RewardedVideoFace* video = nullptr;
};

}  // namespace tarvok::game
