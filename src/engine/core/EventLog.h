#pragma once
// The platform side effects of a run (sounds played, addresses opened, shares, scheduled
// notifications, ad requests, ...), in order. The headless driver hands them out with its
// "events" command; the window build keeps only the most recent ones.
#include <deque>
#include <nlohmann/json.hpp>

namespace tarvok::engine {

class EventLog {
 public:
  explicit EventLog(size_t capacity = 10000) : capacity_(capacity) {}
  // `event` is an object with at least "kind".
  void record(nlohmann::json event) {
    if (events_.size() >= capacity_) events_.pop_front();
    events_.push_back(std::move(event));
  }
  // Everything since the last take.
  nlohmann::json take() {
    nlohmann::json out = nlohmann::json::array();
    for (auto& e : events_) out.push_back(std::move(e));
    events_.clear();
    return out;
  }
  size_t size() const { return events_.size(); }

 private:
  size_t capacity_;
  std::deque<nlohmann::json> events_;
};

}  // namespace tarvok::engine
