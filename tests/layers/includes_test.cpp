// The shape of the source tree, read from its #include lines: arrows point down the layers
// (app -> game -> platform -> engine), the game reaches the engine's backends only through the
// app, only the shell includes the App, and neither the game's folders nor the engine's
// include each other round in a circle. Each failure names the include that breaks the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarvok::test {
namespace {

namespace fs = std::filesystem;

struct Include {
  std::string file;    // relative to src/, e.g. "game/ui/utils.cpp"
  int line = 0;        // 1-based
  std::string target;  // as written, e.g. "game/shell/App.h"
};

std::string where(const Include& i) {
  return "src/" + i.file + ":" + std::to_string(i.line) + " includes \"" + i.target + "\"";
}

// Every quoted include of every source file under root.
std::vector<Include> readIncludes(const fs::path& root) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
      ++n;
      std::smatch m;
      if (std::regex_search(text, m, kInclude)) {
        out.push_back({fs::relative(entry.path(), root).generic_string(), n, m[1].str()});
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const Include& a, const Include& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  return out;
}

std::string layerOf(const std::string& path) {
  return path.substr(0, path.find('/'));
}
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
bool under(const std::string& path, const std::string& folder) {
  return path.rfind(folder + "/", 0) == 0;
}

// The includes that point up a layer, or from the game into the engine's backends.
std::vector<std::string> upwardIncludes(const std::vector<Include>& includes) {
  static const std::map<std::string, std::set<std::string>> kForbidden = {
      {"engine", {"platform", "game", "app"}},
      {"platform", {"game", "app"}},
      {"game", {"app"}},
  };
  std::vector<std::string> out;
  for (const Include& i : includes) {
    const std::string from = layerOf(i.file), to = layerOf(i.target);
    auto rule = kForbidden.find(from);
    if (rule != kForbidden.end() && rule->second.count(to)) {
      out.push_back(where(i) + ": " + from + " may not include " + to);
    } else if (from == "game" && under(i.target, "engine/backend")) {
      out.push_back(where(i) + ": the game reaches the engine's backends only through the app");
    }
  }
  return out;
}

// The cycles between the folders of one layer: each group of folders that reach each other,
// with the includes that join them.
std::vector<std::string> folderCycles(const std::vector<Include>& includes,
                                      const std::string& layer) {
  std::map<std::string, std::map<std::string, const Include*>> edges;  // from -> to -> first
  std::set<std::string> folders;
  for (const Include& i : includes) {
    if (layerOf(i.file) != layer || layerOf(i.target) != layer) continue;
    const std::string from = folderOf(i.file), to = folderOf(i.target);
    folders.insert(from);
    folders.insert(to);
    if (from == to) continue;
    edges[from].emplace(to, &i);
  }
  // Tarjan's strongly connected components.
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::vector<std::string>> groups;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    for (const auto& [w, _] : edges[v]) {
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w)) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] != index[v]) return;
    std::vector<std::string> group;
    for (;;) {
      std::string w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      group.push_back(w);
      if (w == v) break;
    }
    if (group.size() > 1) groups.push_back(std::move(group));
  };
  for (const std::string& f : folders) {
    if (!index.count(f)) visit(f);
  }
  std::vector<std::string> out;
  for (auto& group : groups) {
    std::sort(group.begin(), group.end());
    const std::set<std::string> members(group.begin(), group.end());
    std::ostringstream s;
    s << "these folders include each other round in a circle:";
    for (const auto& f : group) s << " " << f << "/";
    for (const auto& f : group) {
      for (const auto& [to, inc] : edges[f]) {
        if (members.count(to)) s << "\n    " << where(*inc);
      }
    }
    out.push_back(s.str());
  }
  return out;
}

// Only the shell composes the game: no other game folder includes the App.
std::vector<std::string> appIncludes(const std::vector<Include>& includes) {
  std::vector<std::string> out;
  for (const Include& i : includes) {
    if (i.target == "game/shell/App.h" && layerOf(i.file) == "game" &&
        !under(i.file, "game/shell")) {
      out.push_back(where(i) + ": a screen gets the modules it uses, never the App");
    }
  }
  return out;
}

std::string lines(const std::vector<std::string>& faults) {
  std::string s;
  for (const auto& f : faults) s += "\n  " + f;
  return s;
}

const std::vector<Include>& tree() {
  static const std::vector<Include> includes = readIncludes(fs::path(TARVOK_SOURCE_DIR) / "src");
  return includes;
}

// ---- the rules on small fixtures, so that a rule that finds nothing is known to look

TEST(IncludeRules, FindPlantedFaultsAndPassTheirFixedForms) {
  const std::vector<Include> planted = {
      {"engine/core/Loop.cpp", 3, "game/ui/utils.h"},
      {"platform/analytics.cpp", 2, "app/lib/Options.h"},
      {"game/ui/utils.cpp", 4, "app/lib/Main.h"},
      {"game/level/widgets/tapPicture.cpp", 7, "engine/backend/headless/Driver.h"},
      {"game/ui/utils.cpp", 5, "game/shell/App.h"},
      {"game/shell/App.cpp", 1, "game/shell/App.h"},
      {"game/ui/utils.cpp", 6, "game/common/GameRandom.h"},
      {"game/shell/App.cpp", 2, "game/ui/utils.h"},
      {"game/wallet/coins.cpp", 2, "game/level/scene/Scene.h"},
      {"game/level/scene/Scene.cpp", 2, "game/time/clock.h"},
      {"game/time/clock.cpp", 2, "game/wallet/coins.h"},
      {"engine/display/Text.h", 2, "engine/render/TextStyle.h"},
      {"engine/render/Fonts.cpp", 2, "engine/display/Text.h"},
      {"app/lib/Main.cpp", 2, "engine/backend/sdl/SdlWindow.h"},
      {"game/ui/popup.cpp", 2, "engine/display/Text.h"},
  };
  const auto up = upwardIncludes(planted);
  ASSERT_EQ(up.size(), 4u) << lines(up);
  EXPECT_NE(up[0].find("src/engine/core/Loop.cpp:3"), std::string::npos) << up[0];
  EXPECT_NE(up[1].find("platform may not include app"), std::string::npos) << up[1];
  EXPECT_NE(up[2].find("game may not include app"), std::string::npos) << up[2];
  EXPECT_NE(up[3].find("engine's backends"), std::string::npos) << up[3];

  const auto app = appIncludes(planted);
  ASSERT_EQ(app.size(), 1u) << lines(app);
  EXPECT_NE(app[0].find("src/game/ui/utils.cpp:5"), std::string::npos) << app[0];

  // ui <-> shell, and wallet -> level/scene -> time -> wallet.
  const auto game = folderCycles(planted, "game");
  ASSERT_EQ(game.size(), 2u) << lines(game);
  const std::string all = lines(game);
  for (const char* f :
       {" game/shell/", " game/ui/", " game/wallet/", " game/level/scene/", " game/time/"}) {
    EXPECT_NE(all.find(f), std::string::npos) << f << all;
  }
  EXPECT_NE(all.find("src/game/time/clock.cpp:2"), std::string::npos) << all;
  const auto engine = folderCycles(planted, "engine");
  ASSERT_EQ(engine.size(), 1u) << lines(engine);
  EXPECT_NE(engine[0].find("engine/display/ engine/render/"), std::string::npos) << engine[0];

  // With the includes that close them taken out, the circles are gone.
  std::vector<Include> fixed;
  for (const Include& i : planted) {
    if (i.file == "game/ui/utils.cpp" && under(i.target, "game/shell")) continue;
    if (i.file == "game/time/clock.cpp") continue;
    if (i.file == "engine/render/Fonts.cpp") continue;
    fixed.push_back(i);
  }
  EXPECT_TRUE(folderCycles(fixed, "game").empty()) << lines(folderCycles(fixed, "game"));
  EXPECT_TRUE(folderCycles(fixed, "engine").empty()) << lines(folderCycles(fixed, "engine"));
}

// ---- the tree itself

TEST(SourceLayers, TheTreeIsRead) {
  // A moved source folder must not turn every rule below into a pass over nothing.
  size_t game = 0, engine = 0;
  for (const Include& i : tree()) {
    game += layerOf(i.file) == "game";
    engine += layerOf(i.file) == "engine";
  }
  EXPECT_GT(game, 100u);
  EXPECT_GT(engine, 100u);
}

TEST(SourceLayers, NoIncludePointsUpALayer) {
  const auto faults = upwardIncludes(tree());
  EXPECT_TRUE(faults.empty()) << lines(faults);
}

TEST(SourceLayers, OnlyTheShellIncludesTheApp) {
  const auto faults = appIncludes(tree());
  EXPECT_TRUE(faults.empty()) << lines(faults);
}

TEST(SourceLayers, TheGameFoldersFormNoCycle) {
  const auto faults = folderCycles(tree(), "game");
  EXPECT_TRUE(faults.empty()) << lines(faults);
}

TEST(SourceLayers, TheEngineFoldersFormNoCycle) {
  const auto faults = folderCycles(tree(), "engine");
  EXPECT_TRUE(faults.empty()) << lines(faults);
}

}  // namespace
}  // namespace tarvok::test
