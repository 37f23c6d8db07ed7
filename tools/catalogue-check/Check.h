// Soundness checks for the puzzle catalogue (content/puzzles.json).
//
// The same rules run at build time (catalogue-check) and in tests, so a record the game could
// misjudge never reaches a player: areas inside the picture, hint targets and covers inside it,
// the radar's lit disc around the answer on every screen, decoys clear of every answer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok::tools {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// Finds and decodes a record's picture by its file name; nothing when missing or undecodable.
using PictureProbe = std::function<std::optional<PictureSize>(const std::string& image)>;

// Probe for pictures in a folder (PNG decoded fully, JPEG read up to its frame header).
PictureProbe pictureFolderProbe(std::string folder);

// A screen the game runs on, reduced to what decides how a picture is fitted: the content
// size and the height left for the picture between the question area and the bottom bar.
struct DeviceProfile {
  std::string name;
  double contentWidth = 800;
  double contentHeight = 1422;
  double pictureAreaHeight = 900;

  double fitScale(const PictureSize& picture) const;
  // Radius of the radar's lit disc in picture pixels. The shade is a screen-sized rectangle in
  // the picture group and its iris is measured in fractions of the shade's width, so the disc is
  // opening × fit × width group units, which is opening × width picture pixels.
  double radarRadius(double opening, const PictureSize& picture) const;
};

std::vector<DeviceProfile> deviceProfiles();

// The picture area of a screen as the level scene lays it out (content units): the picture is
// fitted into width x (bottom - top) about the area's centre, and its fade is stretched over
// the whole width and from kFadeAbove above that centre over (bottom - kFadeTrim) units.
struct PictureFrame {
  std::string name;
  double width = 0, top = 0, bottom = 0;
  static constexpr double kFadeAbove = 92;
  static constexpr double kFadeTrim = 72;

  struct Box {
    double x0, y0, x1, y1;
  };
  // Where a picture shows in full, clear of the fade's band, in the picture's own pixels.
  Box clearOfFade(const PictureSize& picture) const;
};

// The narrowest screen, where the fade's band covers most of the picture: its picture area
// without a banner, and with one below it.
std::vector<PictureFrame> fadeFrames();

struct Problem {
  int position = 0;  // catalogue position (1-based); 0 for the file as a whole
  std::string reason;
};

struct CheckOptions {
  double fixMargin = 8;        // the game's default hit tolerance
  double decoyClearance = 20;  // how far beyond the tolerance a decoy must stay
  std::size_t maxQuestionChars = 80;
  // The game cuts longer texts at run time; a record that needs cutting is not ours.
  std::size_t maxAnswerChars = 80;
  std::size_t maxImageChars = 128;
};

std::vector<Problem> checkCatalogue(std::string_view jsonText, const PictureProbe& probe,
                                    const CheckOptions& options = {});

std::string formatProblem(const Problem& problem);

// Line and column (1-based) of a byte offset into a text, for parse errors.
std::pair<int, int> lineAndColumn(std::string_view text, std::size_t byteOffset);

}  // namespace tarvok::tools
