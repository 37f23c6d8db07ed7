/*
 * Plays sprite sequences by computing the frame from elapsed loop time rather than counting ticks,
 * so late ticks skip frames instead of slowing the animation. advanceSprites walks the tree and
 * calls tick, which turns time into a position in the current sequence; draw then maps that
 * position through sheetFrame to a rectangle of the sheet. Changing the sequence or frame, or
 * calling play, clears anchored_, which makes the next playing tick work out a new start time.
 */
#include "engine/display/Sprite.h"

#include <algorithm>

#include "engine/display/Assets.h"
#include "engine/display/DrawContext.h"

namespace tarvok::engine {
namespace {
// sequence() returns a reference, so the "nothing selected" answer needs a string that outlives
// the call.
const std::string kNoSequence;
}

Sprite::Sprite(Assets& assets, std::shared_ptr<const ImageSheet> sheet,
               std::vector<SpriteSequence> sequences)
    : sheet_(sheet ? std::move(sheet) : std::make_shared<const ImageSheet>()),
      sequences_(std::move(sequences)) {
  assets.imageSize(sheet_->file, sheet_->folder);  // decodes now, and logs a missing sheet once
}

const SpriteSequence* Sprite::current() const {
  return seq_ < sequences_.size() ? &sequences_[seq_] : nullptr;
}

bool Sprite::setSequence(std::string_view name) {
  for (size_t i = 0; i < sequences_.size(); ++i) {
    if (sequences_[i].name == name) {
      seq_ = i;
      index_ = 0;
      // Selecting also stops, even for the sequence already playing, so callers follow it with
      // play().
      playing_ = false;
      anchored_ = false;
      markDirty();
      return true;
    }
  }
  return false;
}

const std::string& Sprite::sequence() const {
  return current() ? current()->name : kNoSequence;
}

void Sprite::play() {
  playing_ = true;
  anchored_ = false;
}

void Sprite::pause() {
  playing_ = false;
}

void Sprite::setFrame(int index) {
  const auto* s = current();
  if (s == nullptr || s->frames.empty()) return;
  // Out-of-range numbers are pulled in: with 4 frames, 0 gives index 0 and 9 gives index 3.
  index_ = std::clamp(index - 1, 0, static_cast<int>(s->frames.size()) - 1);
  anchored_ = false;
  markDirty();
}

int Sprite::sheetFrame() const {
  const auto* s = current();
  if (s == nullptr || s->frames.empty()) return 0;
  return s->frames[static_cast<size_t>(index_)];
}

void Sprite::tick(int64_t nowMs) {
  const auto* s = current();
  if (!playing_ || s == nullptr || s->frames.empty()) return;
  const int64_t n = static_cast<int64_t>(s->frames.size());
  // At least 1 ms per frame, which keeps a zero timeMs from causing a division by zero below.
  const double perFrame = std::max<double>(1.0, double(s->timeMs) / double(n));
  if (!anchored_) {
    // Resuming keeps the frame shown: the run started as long ago as its frames took.
    startMs_ = nowMs - static_cast<int64_t>(index_ * perFrame);
    anchored_ = true;
  }
  const int64_t step = static_cast<int64_t>(double(nowMs - startMs_) / perFrame);
  int next;
  // With 4 frames and loopCount 2, steps 0 to 7 play and step 8 stops on index 3.
  if (s->loopCount > 0 && step >= n * s->loopCount) {
    next = static_cast<int>(n - 1);
    playing_ = false;
  } else {
    // The extra + n keeps the index in range if the clock reads earlier than startMs_: with 4
    // frames, step -1 gives 3.
    next = static_cast<int>(((step % n) + n) % n);
  }
  if (next != index_) {
    index_ = next;
    markDirty();
  }
}

void Sprite::draw(DrawContext& ctx) const {
  const int f = sheetFrame();
  // Sheet frames are 1-based, so 0 (no sequence or no frames) and numbers past the sheet draw
  // nothing.
  if (f < 1 || static_cast<size_t>(f) > sheet_->frames.size()) return;
  const SheetFrame& fr = sheet_->frames[static_cast<size_t>(f - 1)];
  ctx.picture(sheet_->file, sheet_->folder, fr.rect,
              {fr.offsetX, fr.offsetY, fr.rect.w, fr.rect.h});
}

void advanceSprites(DisplayObject& root, int64_t nowMs) {
  if (auto* sprite = dynamic_cast<Sprite*>(&root)) {
    sprite->tick(nowMs);
    return;
  }
  if (auto* group = dynamic_cast<Group*>(&root)) {
    for (size_t i = 0; i < group->numChildren(); ++i) advanceSprites(*group->child(i), nowMs);
  }
}

}  // namespace tarvok::engine
