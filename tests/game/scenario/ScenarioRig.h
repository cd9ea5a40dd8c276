#pragma once
// The spawner world with the scenario runner on top: input, the ad stand-in
// and every game command.
#include <sstream>
#include <string>
#include <vector>

#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdsModule.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/input/InputModule.h"
#include "platform/nav/NavigationSystem.h"
#include "support/SpawnerRig.h"

class ScenarioRig : public SpawnerRig {
protected:
    void SetUp() override {
        SpawnerRig::SetUp();
        engine->AddModule(std::make_unique<InputModule>());
        ads::Service::ResetForTests();
        engine->AddModule(std::make_unique<AdsModule>());
        runner = std::make_unique<ScenarioRunner>(*engine);
        RegisterScenarioCommands(*runner);
    }
    void TearDown() override {
        runner.reset();
        SpawnerRig::TearDown();
    }
    // Runs the commands and returns the replies, one per line; every line
    // must be valid JSON (and so valid UTF-8).
    std::vector<nlohmann::json> Run(const std::string& text, int expectedCode = 0) {
        return Replies(runner->Run(nlohmann::json::parse(text), out_, err_), expectedCode);
    }
    std::vector<nlohmann::json> RunFile(const std::string& path, int expectedCode) {
        return Replies(runner->RunFile(path, out_, err_), expectedCode);
    }
    std::unique_ptr<ScenarioRunner> runner;
    std::string errors;

private:
    std::vector<nlohmann::json> Replies(int code, int expectedCode) {
        errors = err_.str();
        EXPECT_EQ(code, expectedCode) << errors;
        std::vector<nlohmann::json> lines;
        std::string line;
        while (std::getline(out_, line)) {
            nlohmann::json reply = nlohmann::json::parse(line, nullptr, false);
            EXPECT_FALSE(reply.is_discarded()) << "not a JSON reply: " << line;
            lines.push_back(reply);
        }
        out_.str("");
        out_.clear();
        err_.str("");
        err_.clear();
        return lines;
    }
    std::stringstream out_, err_;
};

// The level loaded, with NPCs walking its navigation mesh and posed by
// their animation: the rig of the NPC and fight commands.
class NpcLevelRig : public ScenarioRig {
protected:
    void SetUp() override {
        ScenarioRig::SetUp();
        engine->AddModule(std::make_unique<NavigationSystem>());
        engine->AddModule(std::make_unique<AnimationSystem>());
        ASSERT_TRUE(engine->LoadSceneNow(1));
    }
};
