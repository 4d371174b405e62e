/*
 * Scores balls that drop through a hoop and reports the task done once the points reach the
 * configured total. A ball meets two trigger volumes in turn: the one above the rim notes its
 * presence, then the rim raises OnBallScored if the ball is falling and was just seen above. The
 * station subscribes to that event in Spawned, asks for authority before adding points, and lets
 * the change of Score drive the text and score events. Without a matching config it neither
 * subscribes nor scores.
 */
#include "game/stations/galley/ShootHoops.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/RenderAssets.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/mission/TaskSideEffects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/TextComponent.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/utilities/AuthorityHandler.h"

#include <fmt/format.h>

namespace Orvane::Stations {

void ShootHoopsTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("RequiredBall", RequiredBall);
    v("RequiredScore", RequiredScore);
    v("ScorePerShot", ScorePerShot);
}

} // namespace Orvane::Stations

namespace Orvane::Interactable {

using Orvane::Pickupable::Pickupable;

// The collider's attached body must be the item's own, so a part that sits under an item but is
// driven by a different rigid body gives null, as does a collider with no body.
Pickupable* BallOf(engine::physics::Collider* other) {
    if (!other) return nullptr;
    engine::physics::Rigidbody* body = other->attachedRigidbody();
    Pickupable* item = other->gameObject()->GetComponentInParent<Pickupable>();
    return item && body && item->RigidBody() == body ? item : nullptr;
}

// ---- the volume above the rim

void ShootHoopsTopHoopTrigger::OnTriggerEnter(engine::physics::Collider* other) {
    if (BallOf(other)) InVolume = true;
}

void ShootHoopsTopHoopTrigger::OnTriggerExit(engine::physics::Collider* other) {
    if (!other || !other->gameObject()->GetComponentInParent<Pickupable>()) return;
    InVolume = false;
    // A fast ball can leave this volume in the same frame in which it enters the rim, so the rim
    // accepts this frame number as well as InVolume. The starting value of -1 matches no real
    // frame.
    LastFrameInVolume = engine::Time::frameCount();
}

void ShootHoopsTopHoopTrigger::Reflect(engine::FieldVisitor& v) {
    v("InVolume", InVolume);
    v("LastFrameInVolume", LastFrameInVolume);
}

// ---- the rim

void ShootHoopsHoopTrigger::OnTriggerEnter(engine::physics::Collider* other) {
    Pickupable* ball = BallOf(other);
    // Rising and level balls stop here: with the default of -0.01 a vertical speed of -3 goes on,
    // while 0 or 2 does not. BallOf has already matched a non-null body, so RigidBody() can be
    // used directly.
    if (!ball || ball->RigidBody()->velocity().y > requiredDownwardVelocity) return;
    const ShootHoopsTopHoopTrigger* top = topHoopTrigger.Get();
    if (!top || !(top->InVolume || top->LastFrameInVolume == engine::Time::frameCount())) return;
    OnBallScored.Invoke(ball);
}

void ShootHoopsHoopTrigger::Reflect(engine::FieldVisitor& v) {
    v("topHoopTrigger", topHoopTrigger);
    v("requiredDownwardVelocity", requiredDownwardVelocity);
}

// ---- the backboard

void ShootHoopsBackboardPhysicsEffect::OnCollisionEnter(const engine::physics::Collision& collision) {
    // Scales the whole velocity, sideways and vertical alike: at 0.2 a body moving at speed 5 is
    // set to 1. Colliders without a body are left alone.
    if (engine::physics::Rigidbody* body = collision.rigidbody.Get()) body->SetVelocity(body->velocity() * bounceDampening);
}

void ShootHoopsBackboardPhysicsEffect::Reflect(engine::FieldVisitor& v) { v("bounceDampening", bounceDampening); }

// ---- the station

void ShootHoopsTaskComponent::Spawned() {
    Stations::StationInteractable::Spawned();
    config = dynamic_cast<Stations::ShootHoopsTaskSO*>(GetTaskConfig());
    // A config of another type also casts to null. Returning here leaves the rim unsubscribed and
    // the score text untouched.
    if (!config.Get()) {
        engine::Debug::LogError(gameObject()->name() + ": Missing ShootHoopsTaskSO config!", this);
        return;
    }
    if (auto* rim = hoopTrigger.Get()) {
        rim->OnBallScored += {this, &ShootHoopsTaskComponent::BallScored};
        // Remembered so that Despawned unsubscribes from this same rim even if hoopTrigger is
        // pointed elsewhere in the meantime.
        subscribedTrigger = rim;
    }
    renderScore();
}

void ShootHoopsTaskComponent::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    if (auto* rim = subscribedTrigger.Get()) rim->OnBallScored -= {this, &ShootHoopsTaskComponent::BallScored};
    subscribedTrigger = engine::Ref<ShootHoopsHoopTrigger>();
    Stations::StationInteractable::Despawned(runner, hasState);
}

void ShootHoopsTaskComponent::BallScored(Pickupable* ball) {
    Stations::ShootHoopsTaskSO* c = config.Get();
    if (c && ball && ball->Type.Get() == c->RequiredBall.Get() && scoreCooldown.Get().ExpiredOrNotRunning(Runner())) {
        if (::AuthorityHandler* handler = AuthorityHandler()) {
            // The authority reply may come after the station is gone, so the callback holds a Ref
            // and looks the station up again instead of capturing this.
            engine::Ref<ShootHoopsTaskComponent> self(this);
            handler->RequestAuthority(
                [self] {
                    auto* me = self.Get();
                    Stations::ShootHoopsTaskSO* cfg = me ? me->config.Get() : nullptr;
                    if (!cfg || !me->HasStateAuthority() || !me->scoreCooldown.Get().ExpiredOrNotRunning(me->Runner())) return;
                    // With the default config two baskets reach the goal, 0 to 2 to 4. The timer
                    // starts in the same callback as the points, so the next basket has to wait
                    // out scoreCooldownTime.
                    me->Score = me->Score.Get() + cfg->ScorePerShot;
                    me->scoreCooldown = engine::net::TickTimer::CreateFromSeconds(me->Runner(), me->scoreCooldownTime);
                },
                [] {});
        }
    }
    // Fires for any ball the rim reports, including one of the wrong type or one thrown during the
    // cooldown, so it does not mean that points were given.
    onBallThroughHoop.Invoke();
}

void ShootHoopsTaskComponent::recalculateGoal() {
    Score = 0;
    // The goal is 1 because GetValue answers whether enough points were made, not how many.
    TaskGoalValue = 1;
}

std::int32_t ShootHoopsTaskComponent::GetValue(std::uint16_t) {
    Stations::ShootHoopsTaskSO* c = config.Get();
    return Stations::GoalValue::Predicate(c && Score.Get() >= c->RequiredScore);
}

void ShootHoopsTaskComponent::renderScore() {
    Stations::ShootHoopsTaskSO* c = config.Get();
    if (!c) return;
    if (auto* text = scoreText.Get()) text->SetText(fmt::format("{0} / {1}", Score.Get(), c->RequiredScore));
    // A score of 0 redraws the text without this event, so a reset or the first draw of an empty
    // board does not look like a basket.
    if (Score.Get() != 0) onScoreUpdated.Invoke();
    if (Score.Get() >= c->RequiredScore) onGoalReached.Invoke();
}

void ShootHoopsTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("hoopTrigger", hoopTrigger);
    v("scoreCooldownTime", scoreCooldownTime);
    v("scoreText", scoreText);
    v("onBallThroughHoop", onBallThroughHoop);
    v("onScoreUpdated", onScoreUpdated);
    v("onGoalReached", onGoalReached);
}

} // namespace Orvane::Interactable
