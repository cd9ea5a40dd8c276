#pragma once
// Fixtures for the render tests. SceneFixture is a headless engine with the
// render types and built-in assets registered; GlFixture adds a real window
// and the OpenGL renderer, and fails (naming the reason) when no display or
// context can be had.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "support/EngineFixture.h"

class SceneFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterRenderTypes();
        RegisterRenderAssets(engine->Assets());
        Screen::Set(320, 240);
    }

    Mesh* BuiltinMesh(const char* name) { return engine->Assets().Load<Mesh>(std::string("builtin/mesh/") + name); }

    // A camera at `position` looking along +z.
    Camera* AddCamera(Vector3 position = {0, 0, -5}, const char* tag = "MainCamera") {
        SceneObject* o = engine->CreateObject("Camera");
        o->SetTag(tag);
        o->GetTransform().SetPosition(position);
        auto* c = o->AddComponent<Camera>();
        c->backgroundColor = Color::black();
        return c;
    }

    Material* MakeMaterial(const std::string& shader, Color color) {
        auto m = std::make_unique<Material>(shader);
        m->SetColor("_BaseColor", color);
        return static_cast<Material*>(engine->Assets().Add("test/material/" + std::to_string(++materials_), std::move(m)));
    }

    MeshRenderer* AddBox(Vector3 position, Material* material, Vector3 scale = {1, 1, 1}, const char* mesh = "box") {
        SceneObject* o = engine->CreateObject("Box");
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetLocalScale(scale);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = BuiltinMesh(mesh);
        r->SetSharedMaterial(material);
        return r;
    }

    Light* AddSun(Vector3 euler = {50, 30, 0}, bool shadows = false) {
        SceneObject* o = engine->CreateObject("Sun");
        o->GetTransform().SetEulerAngles(euler);
        auto* l = o->AddComponent<Light>();
        l->shadows = shadows;
        return l;
    }

private:
    int materials_ = 0;
};

// Opens the test window once per test program; null with the reason when it cannot.
bool EnsureTestWindow(std::string& error);

class GlFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        std::string error;
        if (!EnsureTestWindow(error)) FAIL() << "render tests need a display and OpenGL 3.3: " << error;
        auto module = RenderModule::OpenGL(error);
        if (!module) FAIL() << "the OpenGL renderer did not start: " << error;
        renderer = module.get();
        engine->AddModule(std::move(module));
    }

    // Renders `camera` into a fresh target of w x h and returns its pixels.
    Texture RenderToImage(Camera& camera, int w = 64, int h = 64) {
        RenderTarget target(w, h);
        camera.targetTexture = &target;
        camera.Render();
        Texture image;
        EXPECT_TRUE(target.ReadPixels(image));
        camera.targetTexture = nullptr;
        return image;
    }

    RenderModule* renderer = nullptr;
};

::testing::AssertionResult Near(Color actual, Color expected, float tolerance = 0.06f);
