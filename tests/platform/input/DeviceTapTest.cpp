// The device's events and what the game injects: in a frame the injected
// ones apply first (they were queued during the frame before, ahead of the
// window's poll), then the device's in their order; the device tap sees
// exactly the device's, and what it leaves in their place is what applies.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Screen.h"
#include "support/EngineFixture.h"

namespace {
class DeviceTap : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::Set(800, 600);
        auto m = std::make_unique<InputModule>(InputMap::Defaults());
        input = m.get();
        engine->AddModule(std::move(m));
    }
    InputModule* input = nullptr;
};

TEST_F(DeviceTap, InjectedEventsApplyBeforeTheDevicesAndTheTapSeesOnlyTheDevices) {
    std::vector<std::vector<InputEvent::Kind>> seen;
    input->SetDeviceTap([&](std::vector<InputEvent>& events) {
        seen.emplace_back();
        for (auto& e : events) seen.back().push_back(e.kind);
    });
    // The device presses space and lets go; the game's own press of space
    // comes first, so the frame ends with space up.
    input->InjectFromDevice(InputEvent::KeyUp("space"));
    input->Inject(InputEvent::KeyDown("space"));
    input->InjectFromDevice(InputEvent::MouseMove({10, 20}));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::GetKey("space"));
    EXPECT_EQ(Input::MousePosition(), Vector2(10, 580));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<InputEvent::Kind>{InputEvent::Kind::KeyUp, InputEvent::Kind::MouseMove}));

    // A frame without device input still reaches the tap, once.
    Frame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].empty());
}

TEST_F(DeviceTap, WhatTheTapLeavesIsWhatApplies) {
    input->SetDeviceTap([](std::vector<InputEvent>& events) {
        events.clear();
        events.push_back(InputEvent::KeyDown("w"));
    });
    input->InjectFromDevice(InputEvent::KeyDown("escape"));
    input->Inject(InputEvent::KeyDown("e"));
    Frame();
    EXPECT_TRUE(Input::GetKey("w"));
    EXPECT_TRUE(Input::GetKey("e")) << "the game's own events are not the tap's";
    EXPECT_FALSE(Input::GetKey("escape"));
    input->SetDeviceTap(nullptr);
    input->InjectFromDevice(InputEvent::KeyUp("w"));
    Frame();
    EXPECT_FALSE(Input::GetKey("w"));
}
}  // namespace
