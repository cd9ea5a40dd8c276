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
    std::unique_ptr<ScenarioRunner> runner;
};
