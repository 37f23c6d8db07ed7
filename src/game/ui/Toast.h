#pragma once
// Short messages that remove themselves. Toasts shown while others are on screen stand below
// them, one slot further down each; once a toast has gone, its slot is free again.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Scope.h"

namespace tarvok::engine {
class Assets;
class Group;
class Stage;
class Timers;
class Transitions;
}  // namespace tarvok::engine

namespace tarvok::game {

struct ToastOptions {
  std::optional<int64_t> duration;  // ms; empty: 1000
  engine::Group* parent = nullptr;  // none: on top of everything
  std::optional<double> yOffset;    // the first slot; empty: a quarter down the screen
};

class Toast {
 public:
  static constexpr int64_t kDefaultMs = 3000;  // when no options at all are given
  static constexpr int64_t kOptionsDefaultMs = 1000;
  static constexpr int64_t kFadeMs = 300;
  static constexpr double kSlotHeight = 100;
  static constexpr double kTopShare = 0.25;
  static constexpr double kWidthShare = 0.95;
  static constexpr double kPadX = 100;
  static constexpr double kHeightFactor = 1.8;
  static constexpr double kTextGrey = 0.7;
  static constexpr double kBackGrey = 0.1;

  Toast(engine::Stage& stage, engine::Assets& assets, engine::Transitions& transitions,
        engine::Timers& timers);
  Toast(const Toast&) = delete;
  Toast& operator=(const Toast&) = delete;

  void show(const std::string& text, std::optional<ToastOptions> options = std::nullopt);

  // Toasts counted as on screen: the slot the next one takes.
  int count() const { return count_; }

 private:
  engine::Stage& stage_;
  engine::Assets& assets_;
  engine::Transitions& transitions_;
  engine::Timers& timers_;
  int count_ = 0;
  engine::Scope scope_;
};

}  // namespace tarvok::game
