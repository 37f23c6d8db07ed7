// scramble: the files the game downloads from its servers, to and from the form they are
// served in (Base64 with letters inserted, the game's own encoding), with the game's own code,
// so that what it writes is exactly what the game reads.
//
//   scramble encode IN OUT   IN holds one JSON object; OUT gets its scrambled form
//   scramble decode IN OUT   IN holds a scrambled file; OUT gets the JSON object, indented
//   scramble check IN        says whether IN is a scrambled file the game would use
//
// "-" for IN reads standard input, "-" for OUT writes standard output. Options before the
// command: --seed N makes the inserted letters repeatable (they are random otherwise). Status
// 0 on success; 1, with the reason and nothing written, when the input is not what the game
// reads; 2 for a wrong command line.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/BoundedJson.h"
#include "game/common/GameRandom.h"
#include "game/config/base64.h"
#include "game/config/scrambledText.h"

namespace {

using tarvok::game::Base64;
using tarvok::game::GameRandom;
using tarvok::game::ScrambledText;

int usage(const std::string& why) {
  std::cerr << "scramble: " << why << "\n"
            << "usage: scramble [--seed N] encode IN OUT | decode IN OUT | check IN\n";
  return 2;
}

int failed(const std::string& why) {
  std::cerr << "scramble: " << why << "\n";
  return 1;
}

std::optional<std::string> readInput(const std::string& name) {
  if (name == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    return s.str();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeOutput(const std::string& name, const std::string& text) {
  if (name == "-") {
    std::cout << text;
    return static_cast<bool>(std::cout.flush());
  }
  // Through a temporary name, so a failed write leaves no half file under OUT.
  const std::string tmp = name + ".tmp-scramble";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !out.flush()) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), name.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<uint64_t> seed;
  while (!args.empty() && args.front() == "--seed") {
    if (args.size() < 2) return usage("--seed needs a number");
    try {
      size_t used = 0;
      seed = std::stoull(args[1], &used);
      if (used != args[1].size()) return usage("--seed needs a whole number");
    } catch (...) {
      return usage("--seed needs a whole number");
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage("no command");
  const std::string command = args[0];
  const size_t wanted = command == "check" ? 2 : 3;
  if (command != "encode" && command != "decode" && command != "check")
    return usage("unknown command " + command);
  if (args.size() != wanted)
    return usage(command + " takes " + std::to_string(wanted - 1) +
                 (wanted == 2 ? " file" : " files"));

  auto input = readInput(args[1]);
  if (!input) return failed("cannot read " + args[1]);

  if (command == "encode") {
    std::string why;
    auto doc = tarvok::engine::bounded_json::parse(*input, {ScrambledText::kDefaultCap}, &why);
    if (!doc) return failed(args[1] + " is not JSON the game can read: " + why);
    if (!doc->is_object()) return failed(args[1] + " is not a JSON object");
    GameRandom random(seed.value_or(std::random_device{}()));
    // The compact form: what the game decodes, and a third smaller than the indented one.
    const std::string out = Base64(random).encodeEncrypt(doc->dump());
    // Read back as the game will, so a file that goes out is one the game takes.
    if (!ScrambledText::readJson(out, ScrambledText::kDefaultCap))
      return failed("the scrambled form is larger than the game reads");
    if (!writeOutput(args[2], out)) return failed("cannot write " + args[2]);
    return 0;
  }

  std::string why;
  auto doc = ScrambledText::readJson(*input, ScrambledText::kDefaultCap, &why);
  if (!doc) return failed(args[1] + " is not a scrambled file the game would use: " + why);
  if (command == "check") {
    std::cout << args[1] << ": a scrambled JSON object of " << doc->size() << " keys\n";
    return 0;
  }
  if (!writeOutput(args[2], doc->dump(2) + "\n")) return failed("cannot write " + args[2]);
  return 0;
}
