/*
 * Loads the controllers and clips from the content folder and plays some of them, to catch content
 * that no longer fits the engine. The fixture points the content root at a folder named by the
 * environment and registers the types before a test loads anything. The test first checks that
 * assets load without problems, then steps animators by hand and reads back positions, states and
 * the log.
 */
#include "AnimationFixture.h"

#include "engine/assets/ContentFile.h"
#include "engine/render/animation/Animator.h"
#include "engine/render/animation/NetworkAnimator.h"
#include "engine/ui/UITypes.h"

#include <cstdlib>

using namespace engine;
using namespace engine::render;

namespace {

// The game's own controllers and clips, from the repository's content folder.
class AnimationContentTest : public testkit::WorldFixture {
protected:
    void SetUp() override {
        const char* dir = std::getenv("ORVANE_CONTENT_DIR");
        // Skipping leaves SetUp at once, with previous_ still empty; TearDown then knows there is
        // no root to put back.
        if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
        previous_ = ContentRoot();
        SetContentRoot(dir);
        render::RegisterRenderTypes();
        ui::RegisterUITypes();
        RegisterAnimationTypes();
    }
    void TearDown() override {
        WorldFixture::TearDown();
        if (!previous_.empty()) SetContentRoot(previous_);
    }
    Animator* Make(const std::string& controller, std::initializer_list<const char*> children = {}) {
        auto* go = GameObject::Create("thing");
        // Children are in place before the controller is assigned, so the parts its clips move can
        // already be found by name.
        for (const char* c : children) GameObject::Create(c)->transform()->SetParent(go->transform());
        auto* a = go->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(AssetDatabase::Load<AnimatorController>(controller));
        return a;
    }
    std::string previous_;
};

TEST_F(AnimationContentTest, EveryControllerLoadsCleanAndTheDoorsAndTheApeWork) {
    auto check = [](const char* path) {
        auto* c = AssetDatabase::Load<AnimatorController>(path);
        ASSERT_NE(c, nullptr) << path;
        EXPECT_TRUE(c->problems().empty()) << path;
        // A clip fails only when it has neither curves nor events; one that just fires events is
        // fine.
        for (auto* clip : c->animationClips()) EXPECT_FALSE(clip->curves.empty() && clip->events().empty()) << path;
    };
    for (const char* path : {"animation/Button.controller.json", "animation/Door.controller.json", "animation/UIButton.controller.json"})
        check(path);
    // Has to stand before the ape is loaded, because that load logs errors of its own.
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    // The ape's emote states carry the game's own state behaviours, which this program does not
    // know (they are logged as unknown types here); the game's session tests load it clean.
    check("animation/Ape.controller.json");
    EXPECT_LE(AssetDatabase::Load<AnimatorController>("animation/Ape.controller.json")->parameters.size(),
              static_cast<size_t>(NetworkAnimator::kMaxParameters))
        << "every parameter of the ape replicates";

    Animator* door = Make("animation/Door.controller.json", {"DoorLeft", "DoorRight"});
    door->SetBool("IsClosed", true);
    for (int i = 0; i < 10; ++i) door->Update(0.1f);
    EXPECT_NEAR(door->transform()->Find("DoorLeft")->localPosition().x, -0.5f, 1e-4f);
    EXPECT_NEAR(door->transform()->Find("DoorRight")->localPosition().x, 0.5f, 1e-4f);

    Animator* ape = Make("animation/Ape.controller.json");
    ape->SetTrigger("ActionEatTrigger");
    // A short step keeps the transition running, so Eat is still the next state and not yet the
    // current one. The three seconds after it are enough to finish and return to Idle.
    ape->Update(0.05f);
    EXPECT_TRUE(ape->GetNextAnimatorStateInfo(0).IsName("Eat"));
    for (int i = 0; i < 30; ++i) ape->Update(0.1f);
    EXPECT_TRUE(ape->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    ape->SetFloat("FidgetType", 1);
    for (int i = 0; i < 30; ++i) ape->Update(0.1f);
    // The logged error is the proof that the clip's event fired, as no component on this object
    // receives it.
    EXPECT_TRUE(log.Contains(LogType::Error, "'OnFidgetAnimationCanStart'")) << "the fidget calls out; nobody here answers";
    EXPECT_TRUE(log.Contains(LogType::Error, "'OnFidgetAnimationEnd'"));
}

} // namespace
