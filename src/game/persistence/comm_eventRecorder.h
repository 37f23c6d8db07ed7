#pragma once
// When and how often named events happened: for an event E the store "EventRecorder" keeps
// E (the last time, whole seconds of the device clock) and E_n (the count).
#include <cstdint>
#include <optional>
#include <string>

#include "game/persistence/comm_datasaver.h"

namespace tarvok::engine {
class Clock;
}

namespace tarvok::game {

class CommEventRecorder {
 public:
  static constexpr const char* kFileName = "EventRecorder";

  CommEventRecorder(IoUtils& io, const engine::Clock& clock);

  // The time, then the count; each step writes the file.
  void record(const std::string& name);
  // Seconds since the last occurrence (negative when the device clock was set back); nothing
  // when the event never happened.
  std::optional<int64_t> lastOccur(const std::string& name) const;
  // Inclusive: an event exactly `spanSec` ago is recent.
  bool hasOccurredRecently(const std::string& name, int64_t spanSec) const;
  bool hasOccured(const std::string& name) const;
  int64_t timesOccured(const std::string& name) const;
  void incTimesOccured(const std::string& name);

  const CommDatasaver& store() const { return store_; }

 private:
  const engine::Clock& clock_;
  CommDatasaver store_;
};

}  // namespace tarvok::game
