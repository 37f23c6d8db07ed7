/*
 * Checks the sound backend that records plays: requests for a present and a missing file go in,
 * and loads, log text and events are compared afterwards.
 */
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "support/DriverProcess.h"

namespace tarvok::engine {
namespace {

TEST(RecordingAudio, RecordsEveryPlayAndLoadsEachFileOnce) {
  test::TempFolder docs, tmp, res;
  Storage storage(docs.path(), tmp.path(), res.path());
  // A resource only needs to exist for the recording backend.
  std::filesystem::create_directories(std::filesystem::path(res.path()) / "res/sounds");
  { std::ofstream(std::filesystem::path(res.path()) / "res/sounds/tap.mp3") << "ID3"; }
  EventLog log;
  RecordingAudio audio(log, storage);
  EXPECT_TRUE(audio.play("res/sounds/tap.mp3"));
  EXPECT_TRUE(audio.play("res/sounds/tap.mp3", {.durationMs = 700}));
  EXPECT_EQ(audio.loadedCount(), 1u);
  // Capturing starts after the good plays, so the text compared below comes from the missing file
  // alone.
  LogCapture capture;
  EXPECT_FALSE(audio.play("res/sounds/missing.mp3"));
  EXPECT_FALSE(audio.play("res/sounds/missing.mp3"));
  EXPECT_EQ(capture.text(), "[audio] missing sound res/sounds/missing.mp3\n") << "logged once";
  auto events = log.take();
  // Four requests give four events: a refused play is recorded too, and index 2 is the first of
  // those.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]["kind"], "sound");
  // The event carries the bare file name, without folder or extension.
  EXPECT_EQ(events[0]["name"], "tap");
  EXPECT_EQ(events[1]["durationMs"], 700);
  EXPECT_EQ(events[2]["name"], "missing");
}

}  // namespace
}  // namespace tarvok::engine
