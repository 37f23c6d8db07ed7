// The remote configuration service through the driver, as a QA script uses it: values typed on
// the service's side reach the game after a resume, and a bad command changes nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "support/DriverProcess.h"
#include "support/TempFolder.h"

namespace tarvok::test {
namespace {

using nlohmann::json;

// The order of steps matters: the first 1000 ms let the start-up fetch finish, and the service's
// values are set after it, so a later fetch has to bring them. The 7 from the config file must
// then hold through the first resume and give way to 9 after the second.
TEST(RemoteConfigDriver, TypedValuesReachTheGameAfterAResumeOnceTheirTimeHasCome) {
  TempFolder files;
  const std::string config = (files / "config.json").string();
  std::ofstream(config) << json{{"adsFsLevel", 7}, {"logoLink", "10"}}.dump();
  DriverProcess d({"--device", "iphonex", "--config", config});
  ASSERT_TRUE(d.send({{"cmd", "advance"}, {"ms", 1000}})["ok"]);
  const json keys = json::array({"adsFsLevel", "logoLink", "ReviewDate11", "preloadBanner"});
  json r = d.send({{"cmd", "config"}, {"keys", keys}});
  ASSERT_TRUE(r["ok"]) << r;
  EXPECT_EQ(r["values"]["adsFsLevel"], 7);
  EXPECT_EQ(r["values"]["logoLink"], "10") << "a text in the file stays a text";

  // The service takes its values as texts, numbers and booleans included; the game reads "9" back
  // as the number 9 and "false" as the boolean.
  r = d.send({{"cmd", "platform"},
              {"service", "remoteConfig"},
              {"set",
               {{"adsFsLevel", "9"},
                {"ReviewDate11", "10 Dec 2030 12:05:00"},
                {"preloadBanner", "false"}}}});
  ASSERT_TRUE(r["ok"]) << r;
  EXPECT_EQ(r["remoteConfig"]["fetches"]["done"], 1) << "the start-up fetch";

  // Within ParseTTL's 4 hours the fetch is skipped; after them it brings the values.
  d.send({{"cmd", "suspend"}});
  d.send({{"cmd", "resume"}});
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  EXPECT_EQ(d.send({{"cmd", "config"}, {"keys", keys}})["values"]["adsFsLevel"], 7);
  d.send({{"cmd", "suspend"}});
  // The hours pass while the game is suspended, so the resume that follows is what asks for the
  // fetch.
  d.send({{"cmd", "advance"}, {"ms", 4 * 3600 * 1000}});
  d.send({{"cmd", "resume"}});
  d.send({{"cmd", "advance"}, {"ms", 1000}});
  r = d.send({{"cmd", "config"}, {"keys", keys}});
  EXPECT_EQ(r["values"]["adsFsLevel"], 9);
  EXPECT_EQ(r["values"]["ReviewDate11"], "10 Dec 2030 12:05:00");
  EXPECT_EQ(r["values"]["preloadBanner"], false);
  EXPECT_EQ(r["values"]["logoLink"], "10") << "a key the service lacks keeps the file's value";
  // The first resume accounts for the one skipped fetch; the start-up and the second resume make
  // the two done.
  json state = d.send({{"cmd", "state"}})["remoteConfig"];
  EXPECT_EQ(state["fetches"]["skipped"], 1);
  EXPECT_EQ(state["fetches"]["done"], 2);

  // In turn: a number where a text is due, a set that is no object, an online that is no boolean,
  // and an empty key.
  for (const json& bad : {json{{"set", {{"adsFsLevel", 3}}}}, json{{"set", "x"}},
                          json{{"online", "no"}}, json{{"set", {{"", "1"}}}}}) {
    SCOPED_TRACE(bad.dump());
    json c = bad;
    c["cmd"] = "platform";
    c["service"] = "remoteConfig";
    EXPECT_FALSE(d.send(c)["ok"]);
  }
  EXPECT_EQ(d.send({{"cmd", "state"}})["remoteConfig"]["server"]["adsFsLevel"], "9");
  // The keys must come as a list; a bare text is refused even when it names a known key.
  EXPECT_FALSE(d.send({{"cmd", "config"}, {"keys", "adsFsLevel"}})["ok"]);
  EXPECT_EQ(d.finish(), 0);
}

}  // namespace
}  // namespace tarvok::test
