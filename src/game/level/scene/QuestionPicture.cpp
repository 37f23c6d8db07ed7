/*
 * Builds one display group per question, centred on the picture area, and keeps picture, covers
 * and pins in that group's coordinates so they zoom and pan together. The constructor stores the
 * fit scale, and the later conversions and cover placement all depend on it. Judged pins come back
 * through pinPlaced, which fades out the covers they open.
 */
#include "game/level/scene/QuestionPicture.h"

#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/tween/Transitions.h"
#include "game/level/scene/LevelPanels.h"
#include "game/ui/imageUtil.h"

namespace tarvok::game {

QuestionPicture::QuestionPicture(engine::Group& parent, const LevelLayout& layout,
                                 ImageUtil& images, engine::Transitions& transitions,
                                 const PuzzleRecord& record, double top, double bottom)
    : transitions_(transitions) {
  const double areaH = bottom - top;
  group_ = parent.add<engine::Group>();
  group_->setName("qGroup");
  width_ = layout.width;
  home_ = {layout.width / 2, top + areaH / 2};
  group_->setPosition(home_.x, home_.y);

  // Added first so that it lies under everything else; being invisible, it needs the hit-testable
  // flag to receive taps.
  auto touch = group_->add<engine::Rectangle>(layout.width * kTouchShare, areaH * kTouchShare);
  touch->setName("qTouch");
  touch->setVisible(false);
  touch->setHitTestable(true);

  ImageUtil::Fitted fitted = images.fitIn(record.imagePath(), layout.width, areaH, 0, 0);
  if (fitted.image) {
    image_ = fitted.image;
    image_->setName("qImage");
    group_->insert(image_);
    // Without a picture the scale stays 1, so both frame conversions still work and change
    // nothing.
    fitScale_ = fitted.scale;
  } else {
    engine::logLine("scene_level", "no picture " + record.imagePath() + " for puzzle " +
                                       std::to_string(record.id));
  }

  if (!record.covers.empty()) {
    covers_.emplace(record.covers);
    for (const CoverSpec& c : record.covers) {
      // Each disc is drawn 2 x radius wide, centred on it, at the picture's fit.
      const double d = 2 * c.radius * fitScale_;
      ImageUtil::Fitted cover =
          images.fitIn(Covers::kPicture, d, d, c.x * fitScale_, c.y * fitScale_);
      if (cover.image) {
        cover.image->setName("cover");
        group_->insert(cover.image);
      }
      // Pushed even when null, so that an image's index stays equal to its cover's index in
      // covers_.
      coverImages_.push_back(cover.image);
    }
  }

  pins_ = group_->add<engine::Group>();
  pins_->setName("pinsGroup");

  // The mask sits above the area's centre and spans the width and most of the height.
  engine::MaskSpec mask;
  mask.file = kMask;
  mask.y = -kMaskAbove;
  // At width 800 the scale is 3.2, which stretches 250 units to exactly 800.
  mask.xScale = kMaskUnit * layout.width;
  mask.yScale = kMaskUnit * (bottom - kMaskTrim);
  group_->setMask(mask);
}

QuestionPicture::~QuestionPicture() {
  group_->removeSelf();
}

void QuestionPicture::slideIn() {
  const double w = image_ ? image_->width() * fitScale_ : 0;
  engine::TransitionOptions o;
  o.time = kSlideInMs;
  // The group's current x is the end point, so it must stand at home; a 600 wide picture on an 800
  // wide screen starts at 800 and ends at 400.
  transitions_.from(*group_, {{"x", w + 0.25 * width_}}, o);
}

engine::Point QuestionPicture::toPictureFrame(engine::Point g) const {
  // At fit 0.5, group point (50, -20) is picture point (100, -40).
  return {g.x / fitScale_, g.y / fitScale_};
}

engine::Point QuestionPicture::toGroupFrame(PicturePoint p) const {
  return {p.x * fitScale_, p.y * fitScale_};
}

void QuestionPicture::pinPlaced(engine::Point picture) {
  if (!covers_) return;
  for (size_t i : covers_->pinPlaced(picture.x, picture.y)) {
    if (i >= coverImages_.size() || !coverImages_[i]) continue;
    engine::TransitionOptions o;
    o.time = Covers::kOpenTimeMs;
    o.delay = Covers::kOpenDelayMs;
    o.easing = "inOutSine";
    // Multiplies the current scale because fitting has already given the image one of its own.
    transitions_.to(*coverImages_[i],
                    {{"xScale", coverImages_[i]->xScale() * Covers::kOpenScale},
                     {"yScale", coverImages_[i]->yScale() * Covers::kOpenScale},
                     {"alpha", 0}},
                    o);
  }
}

}  // namespace tarvok::game
