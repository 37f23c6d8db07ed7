/*
 * Starts the binary with pipes on its standard input and output, then trades one command line for
 * one answer line at a time. Both finish() and the destructor close the input pipe before they
 * wait, so the child sees end of file. If a pipe cannot be made, both streams stay null and sends
 * return null json.
 */
#include "support/DriverProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tarvok::test {
namespace fs = std::filesystem;

DriverProcess::DriverProcess(std::vector<std::string> flags) {
  bool hasData = false;
  for (auto& f : flags) hasData = hasData || f == "--data-dir";
  if (!hasData) {
    ownData_ = std::make_unique<TempFolder>();
    dataDir_ = ownData_->path();
    flags.push_back("--data-dir");
    flags.push_back(dataDir_);
  }
  std::vector<std::string> args = {TARVOK_BINARY, "--headless", "--driver", "--res-dir",
                                   TARVOK_RES_DIR};
  args.insert(args.end(), flags.begin(), flags.end());

  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // The child must not keep the write end of its own input, or end of file would not arrive when
    // the parent closes in_.
    close(toChild[1]);
    close(fromChild[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  in_ = fdopen(toChild[1], "w");
  out_ = fdopen(fromChild[0], "r");
}

DriverProcess::~DriverProcess() {
  if (pid_ > 0) {
    if (in_) fclose(in_), in_ = nullptr;
    int status = 0;
    // Give it a moment to end on its own, then make sure it does.
    for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
    // Once the loop has reaped the child this returns -1, so only one still running after about 2
    // s (200 x 10 ms) is killed.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (out_) fclose(out_);
}

nlohmann::json DriverProcess::sendRaw(const std::string& line) {
  if (!in_ || !out_) return {};
  fputs(line.c_str(), in_);
  fputc('\n', in_);
  fflush(in_);
  std::string answer;
  int ch;
  while ((ch = fgetc(out_)) != EOF && ch != '\n') answer.push_back(static_cast<char>(ch));
  if (answer.empty()) return {};
  // Without exceptions, an answer that is not JSON comes back as a discarded value.
  return nlohmann::json::parse(answer, nullptr, false);
}

nlohmann::json DriverProcess::send(const nlohmann::json& command) {
  return sendRaw(command.dump());
}

int DriverProcess::finish() {
  if (pid_ <= 0) return -1;
  if (in_) fclose(in_), in_ = nullptr;
  int status = 0;
  waitpid(pid_, &status, 0);
  // Keeps the destructor from waiting for or signalling a process already reaped.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tarvok::test
