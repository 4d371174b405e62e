// A station's and an ape's highlights show their outline in the style the highlight asks for,
// and switching the highlight off hides it.
#include "engine/core/GameObject.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/interactable/SimpleStations.h"
#include "game/presentation/OutlineMesh.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class HighlightOutline : public testkit::WorldFixture {};

// Both components are driven through one table of callbacks, so the same sequence of calls runs
// against each and a failure is traced to the one that caused it.
TEST_F(HighlightOutline, LookingAndInterestShowTheOutlineInTheirStyle) {
    auto* station = engine::GameObject::Create("Button")->AddComponent<Orvane::Interactable::SimpleButton>();
    auto* ape = engine::GameObject::Create("HitCollider")->AddComponent<Orvane::Interactable::PlayerTargetableController>();
    station->outline = station->gameObject()->AddComponent<Orvane::Presentation::OutlineMesh>();
    ape->outline = ape->gameObject()->AddComponent<Orvane::Presentation::OutlineMesh>();
    struct Target {
        const char* what;
        Orvane::Presentation::OutlineMesh* outline;
        std::function<void(bool)> looking, interest;
    };
    // The callbacks hold station and ape by reference, so the table must not outlive these locals.
    const Target targets[] = {
        {"station", station->outline.Get(),
         [&](bool on) { station->SetLookingHighlight(on); }, [&](bool on) { station->SetInterestHighlight(on); }},
        {"ape", ape->outline.Get(),
         [&](bool on) { ape->SetLookingHighlight(on); }, [&](bool on) { ape->SetInterestHighlight(on); }},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.what);
        // Starting disabled means the next check passes only if the highlight itself enables the
        // outline.
        t.outline->SetEnabled(false);
        t.looking(true);
        EXPECT_TRUE(t.outline->enabled());
        EXPECT_TRUE(t.outline->IsLooking());
        // Looking is still on here. The outline stays enabled but IsLooking turns false, so the
        // later request decides the style.
        t.interest(true);
        EXPECT_TRUE(t.outline->enabled());
        EXPECT_FALSE(t.outline->IsLooking());
        // Looking was not switched off, yet clearing interest disables the outline instead of
        // falling back to the looking style.
        t.interest(false);
        EXPECT_FALSE(t.outline->enabled());
    }
}

} // namespace
