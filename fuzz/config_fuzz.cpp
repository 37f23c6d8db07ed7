// A configuration (the --config file, a remote service's values) holding anything: every key
// read through every typed accessor gives a value of its type, and the numbers that become
// durations and counts stay within their ranges.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzDir.h"
#include "engine/core/BoundedJson.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "game/common/GameRandom.h"
#include "game/config/ConfigSource.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/persistence/app_settings.h"

using namespace tarvok;
using game::AppConfiguration;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogCapture quiet;
  auto values = engine::bounded_json::parse(
      std::string_view(reinterpret_cast<const char*>(data), size), engine::bounded_json::kConfig);
  if (!values) return 0;
  const auto dir = fuzz::scratchDir();
  engine::Storage storage(dir / "docs", dir / "tmp", dir / "res");
  game::IoUtils io(storage);
  game::AppSettings settings(io);
  game::CommDevice device(game::DeviceFacts{});
  game::GameRandom random(1);
  game::JsonConfigSource source(*values);
  AppConfiguration config(device, settings, random);
  config.addSource("firebase", source);
  if (values->is_object()) {
    for (const auto& [key, value] : values->items()) {
      (void)config.get(key);
      (void)config.getInt(key);
      (void)config.getNumber(key);
      (void)config.getBool(key);
      (void)config.getText(key);
      (void)config.pick(key);
    }
  }
  const int64_t build = config.getInt(AppConfiguration::pinGenTime);
  const int64_t limit = config.getInt(AppConfiguration::pinGenLimit);
  if (build < 1 || build > 30 * 86400 || limit < 0 || limit > 1000) __builtin_trap();
  return 0;
}
