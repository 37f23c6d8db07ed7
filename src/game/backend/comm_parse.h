#pragma once
// Starts the backend client once, with the server address and keys the configuration gives
// for this platform (built-in ones where it sets none).
namespace tarvok::game {

class AppConfiguration;
class CommDevice;
class ParseModWrapper;

class CommParse {
 public:
  CommParse(ParseModWrapper& wrapper, const CommDevice& device, const AppConfiguration& config)
      : wrapper_(wrapper), device_(device), config_(config) {}
  CommParse(const CommParse&) = delete;
  CommParse& operator=(const CommParse&) = delete;

  // The first call starts the client; later calls do nothing.
  void init();

 private:
  ParseModWrapper& wrapper_;
  const CommDevice& device_;
  const AppConfiguration& config_;
};

}  // namespace tarvok::game
