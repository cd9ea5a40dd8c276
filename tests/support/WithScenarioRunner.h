#pragma once
// A test world with the game's scenario commands on top: Commands() feeds
// a JSON array of commands to a runner over the world's engine and returns
// the answers, one JSON value per line.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"

// A command the runner must refuse before anything runs, and the member its
// message has to name.
struct RefusedCommand {
    std::string command;
    std::string member;
};

template <class World> class WithScenarioRunner : public World {
protected:
    void SetUp() override {
        World::SetUp();
        runner = std::make_unique<ScenarioRunner>(*this->engine);
        RegisterScenarioCommands(*runner);
    }
    void TearDown() override {
        runner.reset();
        World::TearDown();
    }
    std::vector<nlohmann::json> Commands(const std::string& text, int expectedCode = 0) {
        std::stringstream out, err;
        EXPECT_EQ(runner->Run(nlohmann::json::parse(text), out, err), expectedCode) << err.str();
        std::vector<nlohmann::json> lines;
        std::string line;
        while (std::getline(out, line)) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // Each command, alone in a scenario, fails the check with a message naming its member.
    void ExpectRefused(const std::vector<RefusedCommand>& cases) {
        for (const auto& k : cases) {
            SCOPED_TRACE(k.command);
            std::string message;
            EXPECT_FALSE(runner->Check(nlohmann::json::parse("[" + k.command + "]"), message));
            EXPECT_NE(message.find(k.member), std::string::npos) << message;
        }
    }
    std::unique_ptr<ScenarioRunner> runner;
};
