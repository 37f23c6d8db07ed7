// soundgen: synthesises the game's sounds and encodes them as MP3 with lame.
//
//   soundgen --manifest FILE --out DIR [--lame PATH] [--only PATH ...]
//
// Each sound is a short recipe of tones, sweeps and filtered noise, all from
// fixed seeds, so every build produces the same samples and lame (with fixed
// flags and no tags) the same bytes. A clip is written as "<name>.part" and
// renamed when lame succeeds; on failure the tool names the sound and exits 1.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check/Manifest.h"
#include "common/SeededRandom.h"

namespace fs = std::filesystem;
using namespace tarvok::tools;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Rng = SeededRandom;

struct Clip {
  std::vector<double> s;
  explicit Clip(double ms) : s(static_cast<size_t>(ms * kRate / 1000.0), 0.0) {}
  size_t size() const { return s.size(); }
  double t(size_t i) const { return static_cast<double>(i) / kRate; }
  double dur() const { return static_cast<double>(s.size()) / kRate; }
};

double envAD(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// A tone with a few harmonics, starting at `start` seconds, with a
// percussive envelope.
void bell(Clip& c, double start, double freq, double len, double amp, double bright = 0.4) {
  for (size_t i = 0; i < c.size(); ++i) {
    const double t = c.t(i) - start;
    if (t < 0 || t > len) continue;
    const double env = envAD(t, 0.004, len / 4) * std::min(1.0, (len - t) / 0.02);
    const double w = 2 * kPi * freq * t;
    c.s[i] += amp * env *
              (std::sin(w) + bright * std::sin(2 * w) * std::exp(-t * 8) +
               0.2 * bright * std::sin(3 * w));
  }
}

// Sine sweep from f0 to f1 (exponential) between start and start + len.
void sweep(Clip& c, double start, double len, double f0, double f1, double amp,
           double attack = 0.01) {
  double phase = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const double t = c.t(i) - start;
    if (t < 0 || t > len) continue;
    const double f = f0 * std::pow(f1 / f0, t / len);
    phase += 2 * kPi * f / kRate;
    const double env = std::min(1.0, t / attack) * std::min(1.0, (len - t) / 0.03);
    c.s[i] += amp * env * std::sin(phase);
  }
}

// Noise through a state-variable band-pass whose centre follows `centre(t)`,
// shaped by `env(t)`.
void noise(Clip& c, uint64_t seed, const std::function<double(double)>& centre,
           const std::function<double(double)>& env, double q = 0.7) {
  Rng rng(seed);
  double low = 0, band = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const double t = c.t(i);
    const double f = 2 * std::sin(kPi * std::min(centre(t), kRate / 6.0) / kRate);
    const double in = rng.noise();
    low += f * band;
    const double high = in - low - q * band;
    band += f * high;
    c.s[i] += env(t) * band;
  }
}

void click(Clip& c, double start, double freq, double decay, double amp, uint64_t seed) {
  Rng rng(seed);
  for (size_t i = 0; i < c.size(); ++i) {
    const double t = c.t(i) - start;
    if (t < 0) continue;
    const double e = std::exp(-t / decay);
    c.s[i] +=
        amp * e * (std::sin(2 * kPi * freq * t) + 0.5 * rng.noise() * std::exp(-t / (decay * 0.3)));
  }
}

using Recipe = std::function<void(Clip&)>;

std::map<std::string, Recipe> recipes() {
  std::map<std::string, Recipe> r;
  auto at = [&](const std::string& name, Recipe fn) {
    r["res/sounds/" + name + ".mp3"] = std::move(fn);
  };
  at("placePin", [](Clip& c) {  // a soft tap
    click(c, 0, 1800, 0.012, 0.6, 1);
    click(c, 0, 420, 0.03, 0.5, 2);
  });
  at("tap5", [](Clip& c) { click(c, 0, 2400, 0.01, 0.7, 3); });
  at("tap4", [](Clip& c) {  // a duller tap for a pin far away
    click(c, 0, 620, 0.03, 0.7, 4);
    click(c, 0.01, 300, 0.04, 0.3, 5);
  });
  at("popup2", [](Clip& c) {  // a pop
    sweep(c, 0, c.dur(), 260, 980, 0.7, 0.004);
    for (size_t i = 0; i < c.size(); ++i) c.s[i] *= std::exp(-c.t(i) / 0.09);
  });
  at("starsAchieve1", [](Clip& c) {  // rising sparkle
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int k = 0; k < 4; ++k) bell(c, k * 0.12, notes[k], 0.5, 0.28, 0.5);
    noise(
        c, 6, [](double) { return 7000.0; }, [](double t) { return 0.05 * std::exp(-t / 0.4); },
        0.3);
  });
  at("Quiz Correct", [](Clip& c) {  // fanfare for a correct answer
    const double first[] = {392.0, 523.25, 659.25};
    const double second[] = {523.25, 659.25, 783.99, 1046.5};
    for (double f : first) bell(c, 0.0, f, 0.28, 0.16, 0.8);
    for (double f : first) bell(c, 0.16, f * 1.122, 0.22, 0.14, 0.8);
    for (double f : second) bell(c, 0.34, f, c.dur() - 0.34, 0.15, 0.9);
  });
  at("positive7_fast", [](Clip& c) {  // a quick happy jingle
    const double notes[] = {659.25, 783.99, 1046.5, 1318.5};
    for (int k = 0; k < 4; ++k) bell(c, k * 0.09, notes[k], k == 3 ? 0.7 : 0.25, 0.3, 0.6);
  });
  at("entrance_fill_pin2", [](Clip& c) {  // the pin flies in: rising whoosh
    const double d = c.dur();
    noise(
        c, 7, [d](double t) { return 400 + 3000 * t / d; },
        [d](double t) { return 0.9 * std::sin(kPi * t / d); }, 0.5);
    sweep(c, 0, d, 300, 900, 0.15);
  });
  at("entra_shoot_fast", [](Clip& c) {  // a fast shot downwards
    const double d = c.dur();
    sweep(c, 0, d, 1400, 180, 0.45, 0.003);
    noise(
        c, 8, [d](double t) { return 2500 - 2000 * t / d; },
        [](double t) { return 0.6 * std::exp(-t / 0.08); }, 0.6);
  });
  at("crack12", [](Clip& c) {  // the board cracks
    Rng rng(9);
    double t = 0;
    for (int k = 0; k < 14; ++k) {
      click(c, t, 1500 + 2500 * std::abs(rng.noise()), 0.006 + 0.004 * std::abs(rng.noise()),
            0.5 * std::exp(-t / 0.3), 10 + k);
      t += 0.015 + 0.05 * std::abs(rng.noise());
    }
    click(c, 0, 90, 0.12, 0.6, 30);
  });
  at("flame2", [](Clip& c) {  // a flame bursts and roars
    const double d = c.dur();
    noise(
        c, 11, [](double t) { return 500 + 300 * std::sin(t * 23); },
        [d](double t) {
          return 1.6 * std::min(1.0, t / 0.08) * std::exp(-t / (d * 0.6)) *
                 (0.8 + 0.2 * std::sin(t * 61));
        },
        0.9);
    noise(
        c, 12, [](double) { return 2500.0; }, [](double t) { return 0.15 * std::exp(-t / 0.3); },
        0.5);
  });
  at("wind", [](Clip& c) {  // the picture zooms out: a gust
    const double d = c.dur();
    noise(
        c, 13, [d](double t) { return 300 + 900 * std::sin(kPi * t / d); },
        [d](double t) { return 1.2 * std::pow(std::sin(kPi * t / d), 1.5); }, 0.25);
  });
  at("zoomin", [](Clip& c) {
    const double d = c.dur();
    sweep(c, 0, d, 220, 1300, 0.35);
    noise(
        c, 14, [d](double t) { return 600 + 3000 * t / d; },
        [d](double t) { return 0.4 * std::sin(kPi * t / d); }, 0.5);
  });
  at("zoomin2", [](Clip& c) {
    const double d = c.dur();
    sweep(c, 0, d, 1300, 220, 0.35);
    noise(
        c, 15, [d](double t) { return 3600 - 3000 * t / d; },
        [d](double t) { return 0.4 * std::sin(kPi * t / d); }, 0.5);
  });
  at("hintCompass", [](Clip& c) {  // a needle swings and settles: wobbling chime
    double phase = 0;
    for (size_t i = 0; i < c.size(); ++i) {
      const double t = c.t(i);
      const double f = 880 * (1 + 0.03 * std::sin(2 * kPi * 6 * t) * std::exp(-t * 3));
      phase += 2 * kPi * f / kRate;
      c.s[i] += 0.35 * envAD(t, 0.01, 0.35) * std::sin(phase);
    }
    for (int k = 0; k < 5; ++k) click(c, k * 0.06, 3000, 0.004, 0.2, 40 + k);
  });
  at("ninjaJump", [](Clip& c) {  // the host springs in
    const double d = c.dur();
    sweep(c, 0, d * 0.8, 180, 760, 0.4, 0.005);
    noise(
        c, 16, [d](double t) { return 1200 + 2500 * t / d; },
        [d](double t) { return 0.5 * std::sin(kPi * t / d); }, 0.6);
  });
  at("hitGlass", [](Clip& c) {  // knuckles on glass
    for (double t0 : {0.0, 0.11}) {
      for (double f : {2200.0, 3470.0, 5230.0}) bell(c, t0, f, 0.18, 0.12, 0);
      click(c, t0, 900, 0.006, 0.4, 50);
    }
  });
  at("tick_wheel_a1", [](Clip& c) { click(c, 0, 1500, 0.008, 0.7, 60); });
  at("tick_wheel_a2", [](Clip& c) { click(c, 0, 1280, 0.008, 0.7, 61); });
  // The fills rise as the pin gauge fills; the game cuts them off early for a
  // partial fill, so the pitch tracks the level at every moment.
  at("fill2", [](Clip& c) {
    const double d = c.dur();
    sweep(c, 0, d, 300, 1200, 0.35);
    for (size_t i = 0; i < c.size(); ++i) c.s[i] *= 0.75 + 0.25 * std::sin(2 * kPi * 14 * c.t(i));
  });
  at("fill2_half", [](Clip& c) {
    const double d = c.dur();
    sweep(c, 0, d, 300, 600, 0.35);
    for (size_t i = 0; i < c.size(); ++i) c.s[i] *= 0.75 + 0.25 * std::sin(2 * kPi * 14 * c.t(i));
  });
  at("noti", [](Clip& c) {  // ding-dong
    bell(c, 0, 783.99, 0.45, 0.35, 0.5);
    bell(c, 0.22, 1046.5, c.dur() - 0.22, 0.35, 0.5);
  });
  return r;
}

bool writeWav(const Clip& c, const std::string& file) {
  double peak = 1e-9;
  for (double v : c.s) peak = std::max(peak, std::abs(v));
  const double gain = 0.89 / peak;  // normalise to about -1 dBFS
  std::ofstream f(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(c.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (size_t i = 0; i < c.size(); ++i) {
    // short fades at both ends so no clip starts or stops with a click
    const double edge = std::min({1.0, i / 44.0, (c.size() - i) / 220.0});
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c.s[i] * gain * edge * 32767))));
  }
  return static_cast<bool>(f);
}

bool runLame(const std::string& lame, const std::string& wav, const std::string& mp3) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execlp(lame.c_str(), lame.c_str(), "--quiet", "--preset", "cbr", "96", "-m", "m",
           "--noreplaygain", wav.c_str(), mp3.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int usage() {
  std::cerr << "usage: soundgen --manifest FILE --out DIR [--lame PATH] [--only PATH]...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string manifestFile, outDir, lame = "lame";
  std::set<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--manifest")
      manifestFile = next();
    else if (a == "--out")
      outDir = next();
    else if (a == "--lame")
      lame = next();
    else if (a == "--only")
      only.insert(next());
    else
      return usage();
  }
  if (manifestFile.empty() || outDir.empty()) return usage();
  std::string error;
  auto manifest = loadManifest(manifestFile, error);
  if (!manifest) {
    std::cerr << "soundgen: " << error << "\n";
    return 1;
  }
  const auto table = recipes();
  bool ok = true;
  for (const auto& e : manifest->sounds())
    if (!table.count(e.path)) {
      std::cerr << "soundgen: no recipe for " << e.path << "\n";
      ok = false;
    }
  for (const auto& [path, fn] : table)
    if (!manifest->find(path)) {
      std::cerr << "soundgen: recipe " << path << " is not in the manifest\n";
      ok = false;
    }
  if (!ok) return 1;
  for (const auto& e : manifest->sounds()) {
    if (!only.empty() && !only.count(e.path)) continue;
    Clip clip(e.durationMs);
    table.at(e.path)(clip);
    const fs::path target = fs::path(outDir) / e.path;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const std::string wav = target.string() + ".wav.part";
    const std::string part = target.string() + ".part";
    const bool done = writeWav(clip, wav) && runLame(lame, wav, part);
    fs::remove(wav, ec);
    if (done) fs::rename(part, target, ec);
    if (!done || ec) {
      fs::remove(part, ec);
      std::cerr << "soundgen: failed while making " << e.path << "\n";
      return 1;
    }
  }
  return 0;
}
