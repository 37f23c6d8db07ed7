#pragma once
// Animated pictures from one sheet. A sheet holds trimmed frames: each frame's rectangle in
// the sheet and where that rectangle sits inside the untrimmed source size, so every frame
// draws in the same source-sized box. Sequences name lists of frames played over a time.
// Frame numbers are 1-based, as in the game's sheet tables.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace tarvok::engine {

class Assets;

struct SheetFrame {
  Rect rect;                        // in sheet pixels
  double offsetX = 0, offsetY = 0;  // top left of the trimmed rectangle inside the source
};

struct ImageSheet {
  std::string file;
  Folder folder = Folder::Resource;
  std::vector<SheetFrame> frames;
  double sourceWidth = 0, sourceHeight = 0;
};

struct SpriteSequence {
  std::string name;
  std::vector<int> frames;  // sheet frame numbers, 1-based
  int64_t timeMs = 1000;    // one pass through the frames
  int loopCount = 0;        // passes before it stops on the last frame; 0: forever
};

class Sprite : public DisplayObject {
 public:
  Sprite(Assets& assets, std::shared_ptr<const ImageSheet> sheet,
         std::vector<SpriteSequence> sequences);
  const char* typeName() const override { return "sprite"; }

  std::string describeImage() const override { return sheet_->file; }
  void picturesUsed(std::vector<std::pair<std::string, Folder>>& out) const override {
    DisplayObject::picturesUsed(out);
    out.emplace_back(sheet_->file, sheet_->folder);
  }
  double width() const override { return sheet_->sourceWidth; }
  double height() const override { return sheet_->sourceHeight; }

  // Selects a sequence (stopped at its first frame); false for an unknown name.
  bool setSequence(std::string_view name);
  const std::string& sequence() const;
  // Plays from the current frame; the next tick fixes the start time.
  void play();
  void pause();
  bool isPlaying() const { return playing_; }
  // Shows frame `index` (1-based) of the current sequence; playing goes on from there.
  void setFrame(int index);
  // 1-based position in the current sequence, and the sheet frame it shows.
  int frame() const { return index_ + 1; }
  int sheetFrame() const;

  // Advances by the loop time. Called once per frame by the engine (advanceSprites).
  void tick(int64_t nowMs);

  void draw(DrawContext& ctx) const override;

 private:
  const SpriteSequence* current() const;
  std::shared_ptr<const ImageSheet> sheet_;
  std::vector<SpriteSequence> sequences_;
  size_t seq_ = 0;
  int index_ = 0;
  bool playing_ = false;
  bool anchored_ = false;  // whether startMs_ belongs to the current run
  int64_t startMs_ = 0;    // loop time at which frame 0 of the run would have shown
};

// Ticks every playing sprite under root.
void advanceSprites(DisplayObject& root, int64_t nowMs);

}  // namespace tarvok::engine
