#pragma once
// The banner at the bottom of the level scene: a chain of banner networks with the fall
// through on failure, the room it takes, suspend and resume.
#include <string>
#include <vector>

#include "game/ads/AdFaces.h"
#include "game/ads/AdNetwork.h"

namespace tarvok::game {

class AppConfiguration;
class AppSettings;
class CommDevice;

class CommBannerNetworks : public BannerFace {
 public:
  static constexpr const char* kTag = "comm_bannerNetworks";
  struct Entry {
    AdNetwork* network = nullptr;
    std::string unit;
  };

  CommBannerNetworks(AppConfiguration& config, const AppSettings& settings, AdNetwork& admob,
                     const std::string& admobUnit);
  // A chain given whole (tests, and networks without a builder).
  CommBannerNetworks(AppConfiguration& config, const AppSettings& settings,
                     std::vector<Entry> chain);

  void load() override;
  void show(const std::string& position = "") override;
  void hide() override;
  // The room to keep at the bottom, in content pixels.
  double Height() const override;
  bool isVisible() const { return visible_; }
  void pause();
  void resume();

  // The room the level scene keeps for the banner when it shows ads: the network's height on
  // Android; a fixed height on iOS and in the simulator.
  static double levelRoom(const CommDevice& device, const BannerFace& banner);
  // Whether the level scene shows ads on this device for this player.
  static bool sceneShowsAds(const CommDevice& device, const AppConfiguration& config,
                            const AppSettings& settings);

  size_t index() const { return index_; }
  const std::vector<Entry>& chain() const { return chain_; }

 private:
  bool noAds() const;
  void failed(const std::string& network);
  const Entry* current() const { return index_ < chain_.size() ? &chain_[index_] : nullptr; }

  AppConfiguration& config_;
  const AppSettings& settings_;
  std::vector<Entry> chain_;
  size_t index_ = 0;  // from 0 here
  std::string position_;
  bool requested_ = false;
  bool visible_ = false;
};

}  // namespace tarvok::game
