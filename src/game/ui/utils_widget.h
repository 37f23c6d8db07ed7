#pragma once
// Widgets shared by several screens.
#include <cstdint>
#include <memory>

namespace tarvok::engine {
class Group;
class Rectangle;
class Stage;
class Transitions;
}  // namespace tarvok::engine

namespace tarvok::game {

struct OverlaySettings {
  engine::Group* parent = nullptr;
};

class UtilsWidget {
 public:
  static constexpr double kOpacity = 0.6;
  static constexpr int64_t kFadeMs = 500;

  UtilsWidget(engine::Stage& stage, engine::Transitions& transitions)
      : stage_(stage), transitions_(transitions) {}

  // A black screen-sized shade that covers the screen even inside an offset group, fading to
  // 60 % in 500 ms. It takes every touch but not taps, so a tap still reaches what lies below
  // (the dialog over it closes that way).
  std::shared_ptr<engine::Rectangle> showOverlay(const OverlaySettings& settings);

 private:
  engine::Stage& stage_;
  engine::Transitions& transitions_;
};

}  // namespace tarvok::game
