#pragma once
// The question's picture group: the picture fitted into the picture area, an invisible touch
// rectangle behind it (so taps between the picture's own pixels still count), the covers and
// the placed pins above it, all clipped by the soft mask. This is the group that zooms and
// pans; its frame is the picture frame times the fit scale.
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "game/level/catalogue/PuzzleRecord.h"
#include "game/level/geometry/Covers.h"

namespace tarvok::engine {
class Image;
class Transitions;
}  // namespace tarvok::engine

namespace tarvok::game {

class ImageUtil;
struct LevelLayout;

class QuestionPicture {
 public:
  static constexpr const char* kMask = "res/ui/questionMask250_2.png";
  static constexpr double kMaskAbove = 92;
  static constexpr double kMaskUnit = 0.004;  // the mask artwork is 250 units across
  static constexpr double kMaskTrim = 72;
  static constexpr double kTouchShare = 0.7;
  static constexpr int64_t kSlideInMs = 1000;

  // The picture area runs from top to bottom across the whole width.
  QuestionPicture(engine::Group& parent, const LevelLayout& layout, ImageUtil& images,
                  engine::Transitions& transitions, const PuzzleRecord& record, double top,
                  double bottom);
  ~QuestionPicture();
  QuestionPicture(const QuestionPicture&) = delete;
  QuestionPicture& operator=(const QuestionPicture&) = delete;

  // Slides in from the right to its place.
  void slideIn();

  // Group point -> picture point.
  engine::Point toPictureFrame(engine::Point group) const;
  engine::Point toGroupFrame(PicturePoint picture) const;
  // A pin landed at a picture point: the covers it opens play their opening.
  void pinPlaced(engine::Point picture);

  const std::shared_ptr<engine::Group>& group() const { return group_; }
  engine::Group& pins() const { return *pins_; }
  engine::Image* image() const { return image_.get(); }
  double fitScale() const { return fitScale_; }
  engine::Point home() const { return home_; }

 private:
  engine::Transitions& transitions_;
  std::shared_ptr<engine::Group> group_, pins_;
  std::shared_ptr<engine::Image> image_;
  std::vector<std::shared_ptr<engine::Image>> coverImages_;
  std::optional<Covers> covers_;
  double fitScale_ = 1;
  double width_ = 0;
  engine::Point home_;
};

}  // namespace tarvok::game
