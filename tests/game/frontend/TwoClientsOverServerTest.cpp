// Two headless `orvane` programs play one whole match against the real orvane-server on 127.0.0.1 and print
// the same rankings. The content is the shipped data made quick: four places, the bots added from 8 s after the
// first player made the room (time enough for the second to join it on a busy machine), a circle that closes
// within seconds and little health, so the dead zone ends the match within a minute of real time even under the
// sanitizers. Every wait is bounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/ServerProcess.h"

namespace Orvane {
namespace {

using nlohmann::json;

json Read(const std::filesystem::path& file) { return json::parse(std::ifstream(file)); }
void Write(const std::filesystem::path& file, const json& value) { std::ofstream(file) << value.dump(2); }

// The shipped data in `folder`, changed for a match that ends within seconds.
std::filesystem::path QuickMatchData(const std::filesystem::path& folder) {
  const std::filesystem::path data = folder / "data";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy(std::filesystem::path(ORVANE_SOURCE_DIR) / "data", data,
                        std::filesystem::copy_options::recursive);
  json matchmaking = Read(data / "matchmaking.json");
  matchmaking["requiredPlayers"] = 4;
  matchmaking["startCreatingBotsAfter"] = 8.0;
  matchmaking["minBotCreationTime"] = 0.5;
  matchmaking["maxBotCreationTime"] = 1.0;
  Write(data / "matchmaking.json", matchmaking);
  for (const auto& file : std::filesystem::directory_iterator(data / "maps")) {
    json map = Read(file.path());
    json& circle = map["damageCircle"];
    circle["firstWait"] = 1.0;
    circle["firstTargetDiameter"] = 8.0;
    circle["shrinkSpeed"] = 10.0;
    circle["stageShrink"] = {1.0, 2.0};
    circle["stageWait"] = {0.2, 0.5};
    Write(file.path(), map);
  }
  json characters = Read(data / "characters.json");
  for (json& character : characters["characters"]) character["maxHealth"] = 20;
  Write(data / "characters.json", characters);
  return data;
}

// A headless client of the server at `port` named `name`, with a profile of its own.
std::unique_ptr<NetTest::ChildProcess> Client(const std::filesystem::path& folder, const std::filesystem::path& data,
                                              uint16_t port, const std::string& name) {
  const std::filesystem::path home = folder / name;
  std::filesystem::create_directories(home);
  return std::make_unique<NetTest::ChildProcess>(
      NetTest::ChildProcess::BuildDir() + "/apps/orvane/orvane",
      std::vector<std::string>{"--headless", "--server", "127.0.0.1:" + std::to_string(port), "--name", name},
      std::vector<std::string>{"ORVANE_DATA_DIR=" + data.string(), "ORVANE_PROFILE_DIR=" + (home / "profile").string(),
                               "ORVANE_CACHE_DIR=" + (home / "cache").string()});
}

// The lines from "Rankings" to the match's length, both included.
std::vector<std::string> RankingsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> rankings;
  bool in = false;
  for (const std::string& line : lines) {
    in = in || line.rfind("Rankings", 0) == 0;
    if (in) rankings.push_back(line);
    if (in && line.rfind("Match over after", 0) == 0) break;
  }
  return rankings;
}

TEST(TwoClientsOverServer, BothPlayTheMatchToItsEndAndPrintTheSameRankings) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "orvane-two-clients";
  const std::filesystem::path data = QuickMatchData(folder);
  NetTest::ServerProcess server;
  ASSERT_TRUE(server.Running());
  const uint16_t port = server.Port();
  ASSERT_NE(port, 0);

  // The second starts once the first has made the room, so that it joins that one rather than making its own.
  auto ann = Client(folder, data, port, "Ann");
  ASSERT_NE(ann->WaitForLine("Ann joined (1/4)", 60.0), "") << "Ann is in a room of her own";
  auto bo = Client(folder, data, port, "Bo");
  ASSERT_NE(bo->WaitForLine("Bo joined (2/4)", 60.0), "") << "Bo is in Ann's room";

  for (NetTest::ChildProcess* client : {ann.get(), bo.get()}) {
    EXPECT_NE(client->WaitForLine("Match over after", 180.0), "") << "the match ends";
    EXPECT_EQ(client->WaitForExit(30.0), 0) << "and the program with it";
  }
  const std::vector<std::string> annSaw = RankingsOf(ann->Lines());
  const std::vector<std::string> boSaw = RankingsOf(bo->Lines());
  ASSERT_EQ(annSaw.size(), 6u) << "a heading, four places and the length";
  EXPECT_EQ(std::vector<std::string>(annSaw.begin(), annSaw.end() - 1),
            std::vector<std::string>(boSaw.begin(), boSaw.end() - (boSaw.empty() ? 0 : 1)))
      << "the same rankings (each peer measures the length on its own clock)";
  const auto ranked = [&](const std::string& name) {
    for (const std::string& line : annSaw) {
      if (line.find(". " + name + ":") != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(ranked("Ann"));
  EXPECT_TRUE(ranked("Bo"));
  EXPECT_EQ(server.Terminate(5.0), 0);
}

}  // namespace
}  // namespace Orvane
