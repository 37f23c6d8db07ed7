// Sounds by name through the engine's audio, as the headless run records them, and the
// player's sound switch read at every play.
#include "game/ui/Sounds.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "game/TestKit.h"
#include "game/persistence/app_settings.h"

namespace tarvok::game {
namespace {

// Everything a Sounds object needs, on temporary files. Members are built in the order they stand:
// resources needs files, audio needs log and resources, sounds needs audio and settings, so the
// order must be kept. Recorded plays land in log, from which heard() reads them.
struct SoundRig {
  testkit::Files files;
  engine::Storage resources{files.dir / "docs", files.dir / "tmp", TARVOK_RES_DIR};
  engine::EventLog log;
  engine::RecordingAudio audio{log, resources};
  AppSettings settings{files.io};
  Sounds sounds{audio, settings};

  // A durationMs of 0 means the file was played to its end without a cut.
  struct Heard {
    std::string file;
    int64_t durationMs;
    bool operator==(const Heard&) const = default;
  };
  // Takes the log's events out, so each call returns only the sounds since the one before, and
  // other kinds of events taken along are dropped.
  std::vector<Heard> heard() {
    std::vector<Heard> out;
    for (const auto& e : log.take()) {
      if (e.value("kind", "") == "sound")
        out.push_back({e.value("file", ""), e.value("durationMs", int64_t{0})});
    }
    return out;
  }
};

// Lets a failed comparison print the file and the cut; it must share the namespace of SoundRig for
// the test library to find it.
std::ostream& operator<<(std::ostream& os, const SoundRig::Heard& h) {
  return os << h.file << " (" << h.durationMs << " ms)";
}

TEST(Sounds, EveryNameOfTheTablePlaysItsFile) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {Sounds::tap, "res/sounds/placePin.mp3"},
      {Sounds::placePin, "res/sounds/placePin.mp3"},
      {Sounds::dialogAppear, "res/sounds/popup2.mp3"},
      {Sounds::levelsProgress, "res/sounds/starsAchieve1.mp3"},
      {Sounds::spinAward, "res/sounds/Quiz Correct.mp3"},
      {Sounds::entraPinFillFly, "res/sounds/entrance_fill_pin2.mp3"},
      {Sounds::entraPinFill, "res/sounds/entra_shoot_fast.mp3"},
      {Sounds::entraCrack, "res/sounds/crack12.mp3"},
      {Sounds::entraFlame, "res/sounds/flame2.mp3"},
      {Sounds::zoomOut, "res/sounds/wind.mp3"},
      {Sounds::hintCompass, "res/sounds/hintCompass.mp3"},
      {Sounds::hintZoom, "res/sounds/zoomin.mp3"},
      {Sounds::hintZoomOut, "res/sounds/zoomin2.mp3"},
      {Sounds::solvedDialog, "res/sounds/positive7_fast.mp3"},
      {Sounds::confirmPin, "res/sounds/tap5.mp3"},
      {Sounds::pinPlacedFar, "res/sounds/tap4.mp3"},
      {Sounds::avatarAppear, "res/sounds/ninjaJump.mp3"},
      {Sounds::hitGlass, "res/sounds/hitGlass.mp3"},
  };
  // One rig serves all rows, so the loaded files add up. The eighteen rows hold seventeen files
  // because tap and placePin share one, which gives 4 + 17 = 21 at the end.
  SoundRig rig;
  for (const Case& c : cases) {
    EXPECT_TRUE(rig.sounds.play(c.name)) << c.name << ": the file ships with the game";
    EXPECT_EQ(rig.heard(), (std::vector<SoundRig::Heard>{{c.file, 0}})) << c.name;
  }
  // Each file is loaded once however many names share it: the four preloaded ones and the
  // seventeen distinct files of the table.
  EXPECT_EQ(rig.audio.loadedCount(), 4u + 17u);
}

// Building the Sounds object alone loads the two tick files and the two fill files, before any
// play.
TEST(Sounds, TheWheelTicksAndFillsAreLoadedAtStart) {
  SoundRig rig;
  EXPECT_EQ(rig.audio.loadedCount(), 4u);
  EXPECT_TRUE(rig.heard().empty()) << "loading is not playing";
}

TEST(Sounds, AnUnknownNameIsReportedAndSilent) {
  SoundRig rig;
  engine::LogCapture log;
  EXPECT_FALSE(rig.sounds.play("trumpet"));
  EXPECT_TRUE(rig.heard().empty());
  EXPECT_NE(log.text().find("trumpet"), std::string::npos);
}

// Five calls start and end on the first file: A, B, A, B, A.
TEST(Sounds, TicksAlternateFromTheFirstFileAcrossCalls) {
  SoundRig rig;
  for (int i = 0; i < 5; ++i) rig.sounds.playTick();
  std::vector<SoundRig::Heard> expected;
  for (int i = 0; i < 5; ++i) expected.push_back({i % 2 == 0 ? Sounds::kTickA : Sounds::kTickB, 0});
  EXPECT_EQ(rig.heard(), expected);
}

// The cut is the filled share of 2000 ms: 0.25 gives 500 and 0.51 gives 1020. Between 0.51 and
// 0.52 the choice passes from the half sound to the full one, and shares above 1 count as 1.
TEST(Sounds, PinFillPicksTheHalfOrFullSoundAndCutsIt) {
  struct Case {
    double fraction;
    std::vector<SoundRig::Heard> heard;
  } cases[] = {
      {0.51, {{Sounds::kFillHalf, 1020}}},
      {0.52, {{Sounds::kFillFull, 1040}}},
      {0.25, {{Sounds::kFillHalf, 500}}},
      {1, {{Sounds::kFillFull, 2000}}},
      {1.7, {{Sounds::kFillFull, 2000}}},  // never longer than a full fill
      {0, {}},  // an empty pin makes no sound (a cut of 0 would play it whole)
      {-0.3, {}},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    rig.sounds.playPinFill(c.fraction);
    EXPECT_EQ(rig.heard(), c.heard) << c.fraction;
  }
}

TEST(Sounds, TheSwitchOffSilencesEveryOperationFromTheNextPlayOn) {
  SoundRig rig;
  rig.sounds.playTick();  // the first tick file
  rig.heard();
  // The same Sounds object must notice this change; nothing is rebuilt or told about it.
  rig.settings.set(AppSettings::soundOn, false);
  EXPECT_FALSE(rig.sounds.isOn());
  EXPECT_FALSE(rig.sounds.play(Sounds::tap));
  EXPECT_FALSE(rig.sounds.playTick());
  EXPECT_FALSE(rig.sounds.playTick());
  EXPECT_FALSE(rig.sounds.playPinFill(0.8));
  EXPECT_TRUE(rig.heard().empty());
  rig.settings.set(AppSettings::soundOn, true);
  rig.sounds.playTick();
  EXPECT_EQ(rig.heard(), (std::vector<SoundRig::Heard>{{Sounds::kTickB, 0}}))
      << "silent ticks do not move the alternation";
}

}  // namespace
}  // namespace tarvok::game
