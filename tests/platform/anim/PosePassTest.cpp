/*
 * Checks how the final pose comes out of layers, masks, weights and the changes components make
 * during the pose pass. SpineBender is called back within the frame and writes a spine rotation,
 * and on request a hand goal, to the controller; the tests read the bones once the frame is over.
 * LateReader takes its reading in the late tick, which shows that the override is already in place
 * by then. Both need their controller pointer set before the next frame runs.
 */
#include "AnimFixture.h"

namespace {
const char* kPose = R"({
  "parameters": [{"name": "Speed", "kind": "float"}],
  "layers": [{"name": "Base", "posePass": true,
              "states": [{"name": "Walk", "clip": "walk"}]},
             {"name": "Arms", "mask": ["LeftUpperArm", "LeftLowerArm", "RightUpperArm", "RightLowerArm"],
              "states": [{"name": "Aim", "clip": "aim_long"}]}]})";

// Bends the spine in the pose pass and remembers what it saw there.
class SpineBender final : public Component {
public:
    AnimationController* anim = nullptr;
    Quaternion set = Quaternion::Euler(30, 20, 0);
    // One entry for each call, so the size counts the calls and the values tell which layer made
    // them.
    std::vector<int> layers;
    Vector3 leftFootGoal;
    bool useIK = false;
    Vector3 ikTarget;
    void OnPosePass(int layer) override {
        layers.push_back(layer);
        // Written again on every call, because the animation takes the spine back in the next
        // frame without it.
        anim->SetBoneLocalRotation(HumanBone::Spine, set);
        leftFootGoal = anim->GetIKPosition(IKGoal::LeftFoot);
        if (useIK) {
            // Position and weight are both given anew each frame: the weight is back at 0 in the
            // first frame that doesn't set it.
            anim->SetIKPosition(IKGoal::RightHand, ikTarget);
            anim->SetIKPositionWeight(IKGoal::RightHand, 1.0f);
        }
    }
};
// Records the spine as seen in the late tick, after animation.
class LateReader final : public Component {
public:
    AnimationController* anim = nullptr;
    Quaternion spine;
    void LateTick() override { spine = anim->GetBoneTransform(HumanBone::Spine)->LocalRotation(); }
};
}  // namespace

TEST_F(AnimFixture, BoneOverrideInThePosePassShowsInTheFinalPose) {
    AnimationController* c = Character(Setup(nlohmann::json::parse(kPose)));
    auto* bender = c->Owner().AddComponent<SpineBender>();
    bender->anim = c;
    auto* late = c->Owner().AddComponent<LateReader>();
    late->anim = c;
    engine->RunFrames(10);
    EXPECT_TRUE(SameRotation(c->GetBoneTransform(HumanBone::Spine)->LocalRotation(), bender->set, 0.01f));
    EXPECT_TRUE(SameRotation(late->spine, bender->set, 0.01f));
    // Called for pose-pass layers only, once per frame.
    EXPECT_EQ(bender->layers.size(), 10u);
    // "Arms" is layer 1 and doesn't ask for the pose pass, so the only index to turn up is that of
    // "Base".
    for (int l : bender->layers) EXPECT_EQ(l, 0);
    // The goal read in the pass is where the animated foot is.
    EXPECT_TRUE(Near(bender->leftFootGoal, c->GetBoneTransform(HumanBone::LeftFoot)->Position(), 1e-4f));

    // Without the override the animation owns the spine again.
    bender->SetEnabled(false);
    Frame();
    EXPECT_FALSE(SameRotation(c->GetBoneTransform(HumanBone::Spine)->LocalRotation(), bender->set, 5.0f));
}

TEST_F(AnimFixture, MaskedLayersMoveOnlyTheirBonesAndWeightsBlend) {
    AnimationController* c = Character(Setup(nlohmann::json::parse(kPose)));
    Frame();
    Frame();
    Quaternion armAimed = c->GetBoneTransform(HumanBone::RightUpperArm)->LocalRotation();
    Quaternion legFull = c->GetBoneTransform(HumanBone::LeftUpperLeg)->LocalRotation();
    // The aim pose raises the arm well forward; the legs walk regardless.
    EXPECT_GT(Quaternion::Angle(armAimed, Quaternion::identity()), 30.0f);
    // With the aim layer weighted out, the arm shows the walk alone. Restarting the walk fixes the
    // point of the swing at which the arm is read.
    c->SetLayerWeight(1, 0.0f);
    c->Play("Walk", 0, 0.0f);
    Frame();
    Quaternion armWalk = c->GetBoneTransform(HumanBone::RightUpperArm)->LocalRotation();
    EXPECT_LT(Quaternion::Angle(armWalk, Quaternion::identity()), 30.0f);
    EXPECT_FALSE(SameRotation(legFull, Quaternion::identity(), 1.0f));
    c->SetLayerWeight(1, 0.5f);
    Frame();
    // At half weight the arm must lie between the two poses: clearly off the aimed one, yet nearer
    // to it than the pure walk was.
    float half = Quaternion::Angle(c->GetBoneTransform(HumanBone::RightUpperArm)->LocalRotation(), armAimed);
    EXPECT_GT(half, 10.0f);
    EXPECT_LT(half, Quaternion::Angle(armWalk, armAimed));
}

TEST_F(AnimFixture, HandGoalPullsTheArmToTheTarget) {
    AnimationController* c = Character(Setup(nlohmann::json::parse(kPose)));
    auto* bender = c->Owner().AddComponent<SpineBender>();
    bender->anim = c;
    // No bend in the spine, so the shoulder measured after the next frame is a fair base for the
    // targets and they stay within reach.
    bender->set = Quaternion::identity();
    Frame();
    Vector3 shoulder = c->GetBoneTransform(HumanBone::RightUpperArm)->Position();
    struct Case {
        const char* what;
        Vector3 target;
        float tolerance;
    } cases[] = {
        {"in reach, in front", shoulder + Vector3{0.1f, -0.1f, 0.35f}, 0.01f},
        {"in reach, above", shoulder + Vector3{0.05f, 0.3f, 0.1f}, 0.01f},
    };
    bender->useIK = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        bender->ikTarget = k.target;
        Frame();
        EXPECT_TRUE(Near(c->GetBoneTransform(HumanBone::RightHand)->Position(), k.target, k.tolerance));
    }
    // Out of reach: the arm points at it, straight.
    Vector3 far = shoulder + Vector3{0, 0, 3};
    bender->ikTarget = far;
    Frame();
    Vector3 hand = c->GetBoneTransform(HumanBone::RightHand)->Position();
    // The shoulder is read again because the walk has moved it since the first reading. A dot
    // product above 0.999 means the hand lies within about 2.6 degrees of the line to the target.
    Vector3 s2 = c->GetBoneTransform(HumanBone::RightUpperArm)->Position();
    EXPECT_GT(Vector3::Dot((hand - s2).Normalized(), (far - s2).Normalized()), 0.999f);
    // Goals last one frame.
    bender->useIK = false;
    Frame();
    EXPECT_EQ(c->GetIKPositionWeight(IKGoal::RightHand), 0.0f);
}
