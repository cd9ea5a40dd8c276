// A material's shader is set only through SetShader: code, loading and
// copying all check the name and move the version that batching caches on.
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/scene/FieldCopy.h"

namespace {
TEST(MaterialShader, SettingItChecksTheNameAndMovesTheVersion) {
    LogCapture log;
    Material m;
    uint64_t v = m.Version();
    uint64_t hash = m.BatchHash();
    EXPECT_TRUE(m.SetShader("dissolve"));
    EXPECT_EQ(m.Shader().Kind(), ShaderKind::Dissolve);
    EXPECT_GT(m.Version(), v);
    EXPECT_NE(m.BatchHash(), hash);  // the cached hash saw the change

    v = m.Version();
    EXPECT_TRUE(m.SetShader("dissolve"));  // the same name changes nothing
    EXPECT_EQ(m.Version(), v);

    std::string why;
    EXPECT_FALSE(m.SetShader("chrome", &why));
    EXPECT_NE(why.find("unknown shader \"chrome\""), std::string::npos) << why;
    EXPECT_EQ(m.Shader(), "dissolve");
    EXPECT_EQ(m.Version(), v);
    EXPECT_FALSE(m.SetShader("chrome"));  // from code: a warning instead
    EXPECT_TRUE(log.Contains("unknown shader \"chrome\"", LogLevel::Warning));
}

TEST(MaterialShader, ACopyGoesThroughTheSetter) {
    Material src("unlit"), dst;
    uint64_t v = dst.Version();
    CopyFields([&](FieldVisitor& f) { src.VisitFields(f); }, [&](FieldVisitor& f) { dst.VisitFields(f); }, nullptr);
    EXPECT_EQ(dst.Shader().Kind(), ShaderKind::Unlit);
    EXPECT_GT(dst.Version(), v);
}
}  // namespace
