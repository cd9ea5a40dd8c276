#pragma once
// A headless engine over the test assets folder, with the log captured,
// shared by the scene tests. Every test starts from the process state of a
// fresh run (ResetProcessState).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ProcessState.h"

inline std::string TestAssetsRoot() {
    const char* a = std::getenv("SANDBOX_TEST_ASSETS");
    return a ? a : "tests/assets";
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        EngineOptions o;
        o.assetsRoot = TestAssetsRoot();
        engine = std::make_unique<Engine>(o);
    }
    void TearDown() override { engine.reset(); }
    // One frame of 1/60 s unless told otherwise.
    void Frame(float dt = 1.0f / 60.0f) { engine->Frame(dt); }

    std::unique_ptr<Engine> engine;
    LogCapture log;
};
