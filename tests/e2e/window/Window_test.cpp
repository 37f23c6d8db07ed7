// The window build on a virtual display: it opens, draws the start screen, and closes cleanly.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/render/PixelImage.h"
#include "support/DriverProcess.h"

namespace tarvok::test {
namespace {

bool haveXvfb() {
  return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

TEST(Window, OpensOnAVirtualDisplayDrawsAndCloses) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  TempFolder data;
  std::string shot = data.path() + "/window.png";
  pid_t pid = fork();
  if (pid == 0) {
    execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 640x960x24", TARVOK_BINARY, "--res-dir",
           TARVOK_RES_DIR, "--data-dir", data.path().c_str(), "--time-source", "off", "--run-ms",
           "1500", "--screenshot", shot.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto img = engine::readPng(shot);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->width, 450);
  EXPECT_EQ(img->height, 800);
  // The centre shows the start screen, not the black of an empty window.
  uint32_t centre = img->at(225, 400);
  EXPECT_NE(centre & 0x00ffffffu, 0u);
}

}  // namespace
}  // namespace tarvok::test
