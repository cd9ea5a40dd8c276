/*
 * Exercises materials from four sides: loading them and their textures through an asset store,
 * hashing them for batching, reading and generating images, and holding them in renderer slots.
 * The loading tests share a fixture that registers the types before the first Load and captures
 * the log, since a bad asset is judged both by the returned pointer and by the text logged. The
 * slot tests build a small scene and compare pointers, because whether a renderer holds the shared
 * material or its own copy is a matter of identity, not of equal values.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderFixture.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TextureMaker.h"
#include "platform/render/Tint.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"

namespace {

// Falls back to the current directory when SANDBOX_SOURCE is unset, so the assets are then found
// only if the tests run from the source root.
std::string RenderAssets() {
    const char* s = std::getenv("SANDBOX_SOURCE");
    return std::string(s ? s : ".") + "/tests/platform/render/assets";
}

// GoogleTest builds a new fixture for each test, so no test sees materials loaded or messages
// captured by another. The store gets its root as a member, before SetUp registers anything with
// it.
class MaterialAssets : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        RegisterRenderAssets(store);
    }
    AssetStore store{RenderAssets()};
    LogCapture log;
};

TEST_F(MaterialAssets, JsonGivesShaderAndNamedPropertiesWithTextures) {
    auto* m = store.Load<Material>("materials/textured");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Shader(), "dissolve");
    EXPECT_TRUE(Near(m->GetColor("_BaseColor"), {1, 0.5f, 0, 1}, 0.01f));
    EXPECT_FLOAT_EQ(m->GetFloat("_Dissolve"), 0.25f);
    Texture* t = m->MainTexture();
    ASSERT_NE(t, nullptr);
    // An ASSERT, so a wrongly sized image ends the test before pixels are read at x = 1.
    ASSERT_EQ(t->Width(), 2);
    // Row 0 of a texture is the top row of the image.
    EXPECT_TRUE(Near(t->GetPixel(0, 0), Color::red(), 0.01f));
    EXPECT_TRUE(Near(t->GetPixel(0, 1), Color::blue(), 0.01f));
    // The alpha 128/255 is about 0.502; the tolerance of 0.01 allows about two and a half steps of
    // an 8-bit channel.
    EXPECT_TRUE(Near(t->GetPixel(1, 1), {1, 1, 1, 128 / 255.0f}, 0.01f));
}

// A bad shader name is survivable: the material still loads, as lit, and the warning gives the
// asset file and the JSON path of the bad value.
TEST_F(MaterialAssets, UnknownShaderWarnsAndDrawsLit) {
    auto* m = store.Load<Material>("bad/unknown_shader");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Shader(), "lit");
    EXPECT_TRUE(log.Contains("bad/unknown_shader.json: /shader: unknown shader \"chrome\"", LogLevel::Warning));
}

TEST_F(MaterialAssets, MissingOrBrokenTexturesFailWithTheirNames) {
    // Unlike an unknown shader, a missing texture fails the whole material, so the caller gets
    // null and an error instead of a partly filled material.
    EXPECT_EQ(store.Load<Material>("bad/missing_texture"), nullptr);
    EXPECT_TRUE(log.Contains("textures/nowhere", LogLevel::Error));
    EXPECT_EQ(store.Load<Texture>("textures/broken"), nullptr);
    EXPECT_TRUE(log.Contains("broken.png", LogLevel::Error));
}

TEST(MaterialBatchHash, IgnoresPerInstanceValuesAndFollowsEveryOtherChange) {
    Material a("dissolve"), b("dissolve");
    a.SetColor("_BaseColor", Color::red());
    a.SetFloat("_Dissolve", 0.3f);
    b.SetColor("_BaseColor", Color::blue());
    // The base colours differ and b has no _Dissolve set at all, yet the hashes match: neither
    // property may split a batch.
    EXPECT_EQ(a.BatchHash(), b.BatchHash());
    const uint64_t before = a.BatchHash();  // cached now
    a.SetColor("_EdgeColor", Color::green());
    EXPECT_NE(a.BatchHash(), before);
    b.SetColor("_EdgeColor", Color::green());
    // The hash follows the values, not the number of edits: a has been changed three times and b
    // twice, and they are equal again.
    EXPECT_EQ(a.BatchHash(), b.BatchHash());
    Texture t(1, 1);
    a.SetTexture("_BaseMap", &t);
    EXPECT_NE(a.BatchHash(), b.BatchHash());
    a.SetTexture("_BaseMap", nullptr);
    Material c = a;  // a copy batches with its original until either changes
    EXPECT_EQ(c.BatchHash(), a.BatchHash());
    c.SetFloat("_EdgeWidth", 0.2f);
    EXPECT_NE(c.BatchHash(), a.BatchHash());
}

TEST(ImageFileTest, PngRoundTripKeepsEveryChannelAndMissingFilesAreNamed) {
    // The second colour has a different value in each channel, so a swapped or dropped channel
    // would show up in the comparison.
    Texture t = TextureMaker::Checker(5, 3, 1, {1, 0, 0, 1}, {0, 0.5f, 1, 0.25f});
    std::string path = ::testing::TempDir() + "render_roundtrip.png", error;
    ASSERT_TRUE(ImageFile::WritePng(path, t, error)) << error;
    Texture back;
    ASSERT_TRUE(ImageFile::Read(path, back, error)) << error;
    // PNG is lossless, so the pixels are compared exactly, with no tolerance.
    EXPECT_EQ(back.Pixels(), t.Pixels());
    EXPECT_FALSE(ImageFile::Read("/nonexistent/x.png", back, error));
    EXPECT_NE(error.find("/nonexistent/x.png"), std::string::npos);
    // The same path was written successfully above, so the refusal comes from the empty texture
    // and not from the path.
    EXPECT_FALSE(ImageFile::WritePng(path, Texture(), error));
}

TEST(TextureMakerTest, NoiseIsRepeatableSpreadAndTiles) {
    // Only the last argument differs between a and c, so it alone must change the pattern.
    Texture a = TextureMaker::Noise(64, 64, 4, 3), b = TextureMaker::Noise(64, 64, 4, 3), c = TextureMaker::Noise(64, 64, 4, 4);
    EXPECT_EQ(a.Pixels(), b.Pixels());
    EXPECT_NE(a.Pixels(), c.Pixels());
    // Both start at the far end of the 0 to 1 range, so the first pixel already pulls them in. The
    // limits below then demand a spread of more than 0.3.
    float lo = 1, hi = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) lo = std::min(lo, a.GetPixel(x, y).r), hi = std::max(hi, a.GetPixel(x, y).r);
    EXPECT_LT(lo, 0.35f);
    EXPECT_GT(hi, 0.65f);
    // Opposite edges meet smoothly when the texture repeats.
    EXPECT_NEAR(a.GetPixel(0, 10).r, a.GetPixel(63, 10).r, 0.12f);
}

// ---- renderer material slots -------------------------------------------------

class MaterialSlots : public SceneFixture {};

TEST_F(MaterialSlots, OwnCopyIsMadeOnceAndLeavesTheSharedMaterialAlone) {
    Material* shared = MakeMaterial("lit", Color::red());
    MeshRenderer* a = AddBox({0, 0, 0}, shared);
    MeshRenderer* b = AddBox({2, 0, 0}, shared);
    EXPECT_EQ(a->SharedMaterial(), shared);
    // Material() puts the new copy into the slot, so SharedMaterial() has to be checked against
    // the original before this call.
    Material* own = a->Material();
    ASSERT_NE(own, shared);
    EXPECT_EQ(a->Material(), own);  // made once
    EXPECT_EQ(a->SharedMaterial(), own);  // and drawn from now on
    own->SetColor("_BaseColor", Color::blue());
    EXPECT_EQ(shared->GetColor("_BaseColor"), Color::red());
    EXPECT_EQ(b->SharedMaterial(), shared);
    EXPECT_EQ(b->SharedMaterial()->GetColor("_BaseColor"), Color::red());
}

TEST_F(MaterialSlots, SetMaterialsTakesCopiesAndSetSharedMaterialsDoesNot) {
    Material* dissolve = MakeMaterial("dissolve", Color::white());
    Material* lit = MakeMaterial("lit", Color::green());
    MeshRenderer* r = AddBox({0, 0, 0}, lit);
    r->SetMaterials({dissolve, dissolve});
    ASSERT_EQ(r->MaterialCount(), 2);
    std::vector<Material*> own = r->Materials();
    EXPECT_NE(own[0], dissolve);
    // One material given for two slots becomes two separate copies, so editing one slot leaves the
    // other alone.
    EXPECT_NE(own[0], own[1]);
    own[0]->SetFloat("_Dissolve", 0.7f);
    // The write created the property on the copy only; the source never had it.
    EXPECT_FALSE(dissolve->HasFloat("_Dissolve"));
    EXPECT_EQ(own[0]->Shader(), "dissolve");
    r->SetSharedMaterials({lit});
    EXPECT_EQ(r->MaterialCount(), 1);
    EXPECT_EQ(r->SharedMaterial(), lit);
}

TEST_F(MaterialSlots, TintMultipliesOnlyTheRenderersOwnCopies) {
    Material* shared = MakeMaterial("lit", {0.5f, 1, 1, 1});
    MeshRenderer* a = AddBox({0, 0, 0}, shared);
    MeshRenderer* b = AddBox({2, 0, 0}, shared);
    MultiplyMaterialColors(*a, {1, 0, 0, 1});
    // Channel by channel: 0.5 * 1, 1 * 0, 1 * 0 and alpha 1 * 1.
    EXPECT_TRUE(Near(MainMaterialColor(*a), {0.5f, 0, 0, 1}, 1e-4f));
    EXPECT_TRUE(Near(MainMaterialColor(*b), {0.5f, 1, 1, 1}, 1e-4f));
    // Not a renderer: nothing happens.
    Camera* cam = AddCamera();
    MultiplyMaterialColors(*cam, Color::black());
    EXPECT_EQ(MainMaterialColor(*cam), Color::white());
}

TEST_F(MaterialSlots, TemplateCopiesShareTheAuthoredMaterialButNotRunTimeCopies) {
    Material* shared = MakeMaterial("lit", Color::red());
    MeshRenderer* original = AddBox({0, 0, 0}, shared);
    // Gives the original its own blue copy, so its slot no longer points at the shared red
    // material when it is instantiated.
    original->Material()->SetColor("_BaseColor", Color::blue());
    SceneObject* copy = Instantiate(&original->Owner());
    auto* r = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh.Get(), original->mesh.Get());
    EXPECT_EQ(r->SharedMaterial(), shared);
}

TEST_F(MaterialSlots, SkinnedPartsFollowTheirBonesAndPickTheirSlots) {
    SceneObject* root = engine->CreateObject("Body");
    SceneObject* arm = engine->CreateObject("Arm", root);
    arm->GetTransform().SetLocalPosition({1, 0, 0});
    auto* skin = root->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMaterials({MakeMaterial("lit", Color::red()), MakeMaterial("lit", Color::blue())});
    // This part hangs on the arm with an offset of half a unit up and draws with slot 1; the next
    // has no bone and stays at the root.
    skin->AddPart(BuiltinMesh("box"), arm, {0, 0.5f, 0}, Quaternion::identity(), {1, 1, 1}, 1);
    skin->AddPart(BuiltinMesh("box"), nullptr);
    std::vector<Renderer::Piece> pieces;
    skin->CollectPieces(pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].slot, 1);
    // The bone at (1, 0, 0) plus the offset (0, 0.5, 0).
    EXPECT_EQ(pieces[0].world.GetPosition(), Vector3(1, 0.5f, 0));
    arm->GetTransform().SetLocalPosition({3, 0, 0});
    // The bounds must follow the bone's new place: the boneless box spans -0.5 to 0.5 in x and the
    // arm's box 2.5 to 3.5, which together give -0.5 to 3.5.
    Bounds b = skin->Bounds();
    EXPECT_NEAR(b.min().x, -0.5f, 1e-4f);
    EXPECT_NEAR(b.max().x, 3.5f, 1e-4f);
    // A destroyed bone leaves the part on the renderer's own object.
    engine->DestroyNow(arm);
    // Emptied so that pieces[0] below can only come from the second collection.
    pieces.clear();
    skin->CollectPieces(pieces);
    EXPECT_EQ(pieces[0].world.GetPosition(), Vector3(0, 0.5f, 0));
}

}  // namespace
