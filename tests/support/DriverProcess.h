#pragma once
// Runs the tarvok binary in driver mode as a child process and talks to it line by line:
// what an end-to-end test (or a QA script) does.
#include <sys/types.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tarvok::test {

class DriverProcess {
 public:
  // Extra flags after "--headless --driver". A fresh --data-dir is made unless one is given.
  explicit DriverProcess(std::vector<std::string> flags = {});
  ~DriverProcess();
  DriverProcess(const DriverProcess&) = delete;
  DriverProcess& operator=(const DriverProcess&) = delete;

  // Sends one line and reads the one answer line (empty json when the process is gone).
  nlohmann::json send(const nlohmann::json& command);
  nlohmann::json sendRaw(const std::string& line);
  // Closes standard input and waits; the exit status.
  int finish();

  const std::string& dataDir() const { return dataDir_; }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;   // the child's stdin
  FILE* out_ = nullptr;  // the child's stdout
  std::string dataDir_;
  bool ownDataDir_ = false;
};

// A fresh, empty folder under the system's temporary directory, removed on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tarvok::test
