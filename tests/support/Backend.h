#pragma once
// The throwaway backend the backend_start test brings up (tests/backend/backend.py): where it
// listens, its keys, and requests made with its master key, as the game's makers would.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarvok::test {

struct Backend {
  std::string url;  // the server address the game is configured with, ".../parse"
  std::string appId;
  std::string masterKey;

  // Reads the running backend's state; fails the test (and returns nothing) when there is none.
  static std::optional<Backend> running();

  // A request with the master key; the decoded answer and its status (0: no answer).
  struct Answer {
    int status = 0;
    nlohmann::json body;
  };
  Answer master(const std::string& method, const std::string& path,
                const nlohmann::json& body = nullptr) const;
  // The bytes at an address of the backend (a stored file); nothing when it does not answer 200.
  std::optional<std::string> download(const std::string& address) const;
  // The objects of a class whose field equals a value.
  nlohmann::json find(const std::string& className, const std::string& field,
                      const std::string& value) const;
  // Sets the configuration values (merged with those already there).
  bool setConfig(const nlohmann::json& params) const;
};

}  // namespace tarvok::test
