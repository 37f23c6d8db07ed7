#pragma once
// Runs the tarvok binary in driver mode as a child process and talks to it line by line:
// what an end-to-end test (or a QA script) does.
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TempFolder.h"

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
  std::unique_ptr<TempFolder> ownData_;  // the fresh data folder, when none was given
};

}  // namespace tarvok::test
