#pragma once
// The home screen's settings: a panel from the left that pushes the whole screen aside, with
// its rows (share the game, follow, coupons, free hints, other games, propose a question,
// restore progress), the sound switch, the reminders switch where configured, and the privacy
// link. The settings button opens and closes it; a tap on the darkened screen closes it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "game/common/sceneNavigation.h"

namespace tarvok::engine {
class Engine;
class Group;
class Image;
class Rectangle;
}  // namespace tarvok::engine

namespace tarvok::game {

class AppConfiguration;
class Browser;
class AppSettings;
class CommAnalytics;
class NotificationsHandler;
class Panel;
class Sounds;
class ToggleButton;
class Utils;

struct SettingsPanelServices {
  engine::Engine& engine;
  const AppConfiguration& appConfiguration;
  AppSettings& appSettings;
  SceneNavigation& sceneNavigation;
  Utils& utils;
  Sounds& sounds;
  CommAnalytics& analytics;
  NotificationsHandler& notifications;
  Browser& browser;  // the privacy link
  // The screen's unsafe edges (a notch, a home indicator): the title and the rows start below
  // the top one, the privacy link stands above the bottom one.
  double safeAreaTop = 0;
  double safeAreaBottom = 0;
};

struct SettingsRow {
  std::string name;  // the row's role, for the driver
  std::string label;
  std::string icon;
  std::function<void()> action;
  bool closes = true;
};

class SettingsPanel {
 public:
  static constexpr double kWidth = 453;  // how far the screen moves aside
  static constexpr double kBgWidth = 499;
  static constexpr double kRim = 23;
  static constexpr double kInner = 444;
  static constexpr double kRowHeight = 81;
  static constexpr int64_t kSpeedMs = 250;
  static constexpr int64_t kTurnMs = 600;
  static constexpr double kDark = 0.4;
  static constexpr const char* kTitle = "إعدادات";
  static constexpr const char* kSoundLabel = "الصوت";
  static constexpr const char* kNotifyLabel = "تنبيهات";
  static constexpr const char* kColors[6] = {"#1da0d0", "#08c7d8", "#f6ca43",
                                             "#fe973c", "#f33f3f", "#df47c8"};

  // Builds the panel closed, in `view`; `settingsButton` turns as it opens and closes.
  SettingsPanel(SettingsPanelServices services, engine::Group& view, engine::Image& settingsButton,
                std::vector<SettingsRow> rows);
  ~SettingsPanel();
  SettingsPanel(const SettingsPanel&) = delete;
  SettingsPanel& operator=(const SettingsPanel&) = delete;

  void showSlidingPanel();
  void hideSlidingPanel(bool fast = false);
  // The settings button: opens a closed panel, closes an open one.
  void toggle();
  // The settings button's drag.
  void dragBy(double dx);
  void settle();
  bool shown() const { return shown_; }
  Panel& panel() { return *panel_; }
  const std::vector<std::string>& rowNames() const { return rowNames_; }
  ToggleButton* soundSwitch() const { return sound_.get(); }
  ToggleButton* notifySwitch() const { return notify_.get(); }

 private:
  void panelTransDone(const std::string& state);
  void turnButton(double by);
  void onRow(const SettingsRow& row);

  SettingsPanelServices s_;
  engine::Image& settingsButton_;
  std::vector<SettingsRow> rows_;
  std::vector<std::string> rowNames_;
  bool shown_ = false;
  std::shared_ptr<engine::Rectangle> sceneDark_;
  std::unique_ptr<ToggleButton> sound_, notify_;
  BackSlot::Lease back_;
  engine::Scope scope_;
  std::shared_ptr<Panel> panel_;
};

}  // namespace tarvok::game
