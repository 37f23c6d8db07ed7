// A store's file holding anything: the game reads it under its caps, takes every typed value
// within its range, changes the wallet and writes the store back.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzDir.h"
#include "engine/core/Events.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/ioUtils.h"
#include "game/wallet/coinsManager.h"

using namespace tarvok;

// Feeds the same bytes to both store files, so one input exercises the settings and the wallet
// together. A broken rule ends in a trap, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogCapture quiet;  // the game's console lines are not the fuzzer's
  const auto dir = fuzz::scratchDir();
  for (const char* name : {game::AppSettings::kFileName, game::CoinsManager::kFileName}) {
    // trunc drops what the previous input left behind. The stream is a temporary, closed at the
    // end of this statement, so the bytes are written out before the storage is built.
    std::ofstream(dir / "docs" / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::Storage storage(dir / "docs", dir / "tmp", dir / "res");
  game::IoUtils io(storage);
  engine::EventBus bus;
  game::AppSettings settings(io);
  // The keys come from the input itself, so each value is read as every type, whatever type it was
  // stored as.
  for (const auto& [key, value] : settings.store().data().items()) {
    (void)settings.get(key);
    (void)settings.getInt(key);
    (void)settings.getNumber(key);
    (void)settings.getText(key);
    (void)settings.getBool(key);
  }
  for (const char* key : {game::AppSettings::maxSolvedLevelKey, game::AppSettings::usedPins,
                          game::AppSettings::combos, game::AppSettings::pinGenLastUpTime}) {
    const int64_t n = settings.getInt(key);
    // Ten billion either way is the accepted range, which also leaves the addition to usedPins
    // below far from overflow.
    if (n < -10000000000 || n > 10000000000) __builtin_trap();
  }
  game::CoinsManager coins(io, bus);
  const game::Resources r = coins.resources();
  if (r.pins < 0) __builtin_trap();
  {
    // The block's end closes the transaction, covering both the wallet's and the settings' change,
    // before the pins are checked again.
    game::IoUtils::Transaction tx(io);
    coins.update(game::Change{.pins = 1, .hints = -1});
    settings.set(game::AppSettings::usedPins, settings.getInt(game::AppSettings::usedPins) + 1);
  }
  if (coins.pins() < 0) __builtin_trap();
  return 0;
}
