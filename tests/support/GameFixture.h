#pragma once
// A headless engine with every game type registered, over the real assets,
// starting from the process state of a fresh run (ResetProcessState).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "game/GameTypes.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ProcessState.h"

inline std::string GameAssetsRoot() {
    const char* s = std::getenv("SANDBOX_SOURCE");
    return std::string(s ? s : ".") + "/assets";
}

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        RegisterGameTypes();  // after the reset: it names the game's layers
        EngineOptions o;
        o.assetsRoot = GameAssetsRoot();
        engine = std::make_unique<Engine>(o);
    }
    void TearDown() override { engine.reset(); }
    std::unique_ptr<Engine> engine;
    LogCapture log;
};
