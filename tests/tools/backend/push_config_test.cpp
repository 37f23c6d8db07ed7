// The makers' command that sets configuration values in the backend, against the real server:
// values merged or replaced, the master key taken from the environment and never printed, and
// nothing sent without it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <fstream>

#include "support/Backend.h"
#include "support/TempFolder.h"

namespace tarvok::test {
namespace {

using nlohmann::json;

// The tests run the command through pushConfig, which writes the values to a temporary file,
// starts the script in a shell and hands back its exit status and output as a Run. They then read
// the stored values back through params, so the verdict rests on what the server holds and not on
// what the command reports. Each test first puts known values in place with setConfig, because the
// command's effect is judged against them.
struct Run {
  int status = -1;
  std::string output;
};

// The key, url and app id go between single quotes in a shell command, so they must hold no single
// quote themselves. The flags stay unquoted so that they can be empty or several words.
Run pushConfig(const Backend& b, const json& values, const std::string& flags,
               const std::string& key) {
  TempFolder tmp;
  const auto file = tmp / "values.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command opens it.
  std::ofstream(file) << values.dump();
  const std::string cmd = "TARVOK_PARSE_MASTER_KEY='" + key +
                          "' " TARVOK_SOURCE_DIR "/tools/backend/push-config '" + file.string() +
                          "' --url '" + b.url + "' --app-id '" + b.appId + "' " + flags +
                          " </dev/null 2>&1";
  Run r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p) != nullptr) r.output += buf;
  const int rc = pclose(p);
  // A command that never started or was killed by a signal gives -1. That also differs from 0, so
  // the failure cases check the message too.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

json params(const Backend& b) {
  auto a = b.master("GET", "/config");
  return a.body.is_object() ? a.body.value("params", json::object()) : json::object();
}

TEST(PushConfig, SetsMergesAndReplacesTheBackendsValues) {
  auto b = Backend::running();
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->setConfig({{"pushConfigOld", 1}}));

  auto r =
      pushConfig(*b, {{"qUploadLimit", 9}, {"tarvokAnd_adsFsLevel", 4}, {"promoShowBanner", false}},
                 "", b->masterKey);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find(b->masterKey), std::string::npos) << "the key was printed";
  json p = params(*b);
  EXPECT_EQ(p["qUploadLimit"], 9);
  EXPECT_EQ(p["tarvokAnd_adsFsLevel"], 4);
  EXPECT_EQ(p["promoShowBanner"], false);
  EXPECT_EQ(p["pushConfigOld"], 1) << "merged, not replaced";

  r = pushConfig(*b, {{"qUploadLimit", 2}}, "--replace", b->masterKey);
  ASSERT_EQ(r.status, 0) << r.output;
  p = params(*b);
  // Comparing the whole object proves that the other values, pushConfigOld among them, are gone.
  EXPECT_EQ(p, json({{"qUploadLimit", 2}}));
}

TEST(PushConfig, AWrongOrMissingKeyOrABadFileChangesNothing) {
  auto b = Backend::running();
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->setConfig({{"qUploadLimit", 3}}));
  const json before = params(*b);
  struct Case {
    const char* what;
    json values;
    std::string key;
  };
  const Case cases[] = {
      {"a wrong key", {{"qUploadLimit", 100}}, "not-the-key"},
      {"no key", {{"qUploadLimit", 100}}, ""},
      {"not an object", json::array({1, 2}), b->masterKey},
  };
  for (const auto& c : cases) {
    auto r = pushConfig(*b, c.values, "", c.key);
    EXPECT_NE(r.status, 0) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find("push-config:"), std::string::npos) << c.what << ": says why";
  }
  EXPECT_EQ(params(*b), before);
}

}  // namespace
}  // namespace tarvok::test
