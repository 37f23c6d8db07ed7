#pragma once
// A named moment for a full-screen ad, backed by an ordered chain of (network, ad unit) pairs
// tried in turn until one delivers.
#include <string>
#include <utility>
#include <vector>

#include "game/ads/AdNetwork.h"

namespace tarvok::game {

class CommPlacement {
 public:
  struct Entry {
    AdNetwork* network = nullptr;
    std::string id;
  };
  enum class Status { None, Loading, Loaded, Closed };

  CommPlacement(std::string placementName, std::vector<Entry> chain)
      : name(std::move(placementName)), interstitials(std::move(chain)) {}

  // Nothing past the end of the chain.
  const Entry* getCurrent() const {
    return index >= 1 && index <= static_cast<int>(interstitials.size()) ? &interstitials[index - 1]
                                                                         : nullptr;
  }
  void moveToNext() { ++index; }
  void moveToFirst() { index = 1; }
  bool includes(const std::string& id) const {
    for (auto& e : interstitials)
      if (e.id == id) return true;
    return false;
  }
  std::vector<AdNetwork*> getNetworks() const {
    std::vector<AdNetwork*> out;
    for (auto& e : interstitials) out.push_back(e.network);
    return out;
  }

  std::string name;
  std::vector<Entry> interstitials;
  int index = 1;
  bool toShow = false;
  Status status = Status::None;
};

}  // namespace tarvok::game
