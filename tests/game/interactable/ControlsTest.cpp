// The in-world controls of a console: a panel with a button, a joystick, a knob and a slider,
// used by peer 1 through the station's handshake with scripted task input, its values seen on
// peer 2; and the gamepad selection and the joystick's sounds.
#include "tests/game/interactable/InteractableFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Time.h"
#include "engine/physics/SphereCollider.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/interactable/InteractableWheel.h"
#include "game/presentation/OutlineMesh.h"

#include "tests/support/WorldFixture.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

using namespace Orvane::Interactable;
using engine::Vector2;
using engine::Vector3;

namespace {

// Task input set by the test. A mouse delta is one tick's motion: every control reads it in
// the first tick after it is set, and it is gone after that tick.
struct ScriptedInput : ITaskInput {
    // The tick that expires a mouse delta is read from here, so it has to be set before a control
    // asks for the delta. Panel points it at peer 1's runner.
    engine::net::NetworkRunner* runner = nullptr;
    // Negative means that the current delta has not been read yet. The first read replaces it with
    // the tick in which the read happens.
    int deltaTick = -1;
    bool held = false;
    bool gamepad = false;
    bool virtualCursor = false;
    Vector2 stick, delta, navigate, cursor, normalized;
    // Starts far to the side of the panel's colliders, so a press before AimAt hits none of them
    // and grabs just the controls that need no hit.
    engine::Ray ray{Vector3(100, 0, 0), Vector3(0, 0, 1)};

    bool IsTasksCursorClicked() override { return held; }
    bool CurrentDeviceTypeIsGamepad() override { return gamepad; }
    bool IsUsingVirtualCursor() override { return virtualCursor; }
    Vector2 GetTasksJoystickValues() override { return stick; }
    // The tick is noted on the first read, not in Move, because the test sets the delta between
    // ticks. After Move({2, 0}), if the first read falls in tick 50, all reads in tick 50 give {2,
    // 0}, and from tick 51 on they give zero until the next Move.
    Vector2 GetTasksMouseDelta() override {
        if (deltaTick < 0) deltaTick = runner->Tick();
        if (deltaTick != runner->Tick()) delta = Vector2::zero;
        return delta;
    }
    // Clearing the noted tick is what makes a new delta readable. Without it, a second Move would
    // still carry the tick of the first and be zeroed on its next read.
    void Move(Vector2 d) {
        delta = d;
        deltaTick = -1;
    }
    Vector2 GetTasksNavigateValues() override { return navigate; }
    Vector2 CursorPosition() override { return cursor; }
    Vector2 NormalizedCursorPosition() override { return normalized; }
    engine::Ray GetCursorRay() override { return ray; }
    // While this is empty, the ray cast below hands back the point it was given, so the cursor
    // seems to lie exactly on whatever point the control asks about.
    std::optional<Vector3> planeHit;
    Vector3 RaycastCursorToCameraFacingPlane(Vector3 p) override { return planeHit.value_or(p); }
    void ResetTaskTouchDelta() override {}
    // Aims the cursor ray straight ahead from (x, 0, 0).
    void AimAt(float x) { ray = engine::Ray(Vector3(x, 0, 0), Vector3(0, 0, 1)); }
};

// Writes its hooks and the pressed state it saw to a trace.
class ProbeControl : public InteractableInputComponent {
    ENGINE_COMPONENT(ProbeControl)
public:
    std::vector<std::string> trace;
    // Joins the entries with spaces and empties the trace, so a call reports just what came since
    // the last one. Emptying also restarts the folding: the next tick writes its entry even if it
    // equals the last one already reported.
    std::string Trace() {
        std::string out;
        for (auto& s : trace) out += (out.empty() ? "" : " ") + s;
        trace.clear();
        return out;
    }

protected:
    // The start and stop hooks are written without folding, so a hook that ran twice would show up
    // twice.
    void OnPlayerStartedUsingInteractable() override { trace.push_back("started"); }
    void OnPlayerStoppedUsingInteractable() override { trace.push_back("stopped"); }
    // Writes nothing itself. It leaves a mark for HandleUpdate of the same tick, which turns both
    // calls into one entry.
    void HandleInput(float) override { sawInput = true; }
    // One entry per tick ("input" when HandleInput ran first, else "update"; + for the cursor
    // held), repeats folded so that the number of ticks does not matter.
    void HandleUpdate(float) override {
        // Three ticks with the cursor held give one "input+", and letting go then adds "input-".
        std::string entry = std::string(sawInput ? "input" : "update") + (isInputDown ? "+" : "-");
        if (trace.empty() || trace.back() != entry) trace.push_back(entry);
        // Cleared each time, so that a later tick in which HandleInput does not run reads "update"
        // and not "input".
        sawInput = false;
    }

private:
    bool sawInput = false;
};

// A crew session with one console that carries the controls under test. When the constructor
// returns, peer 1 is using the console and the controls on all peers read the one scripted input.
struct Panel : interact_test::Crew {
    testkit::ScopedPrefab panel{"test/ControlPanel", [](engine::GameObject& go) {
                                    // The object stays inactive until the last line of this
                                    // builder, so the components do not start running with
                                    // references that are still unset.
                                    go.SetActive(false);
                                    go.AddComponent<AuthorityHandler>();
                                    auto* console = go.AddComponent<interact_test::Console>();
                                    auto* cam = engine::GameObject::Create("FocusCamera");
                                    cam->transform()->SetParent(go.transform());
                                    console->focusCamera = cam->AddComponent<engine::render::VirtualCamera>();
                                    cam->SetActive(false);
                                    auto child = [&](const char* name, Vector3 at) {
                                        auto* g = engine::GameObject::Create(name);
                                        g->transform()->SetParent(go.transform());
                                        g->transform()->SetLocalPosition(at);
                                        return g;
                                    };
                                    // A cube of side 1 around the child's centre. For a ray
                                    // straight ahead the cap at x = 0 is hit from -0.5 to 0.5 and
                                    // the knob at x = 3 from 2.5 to 3.5, which is why the tests
                                    // use 1.5 and -1.5 as misses. Both children lie at z = 5, in
                                    // front of the ray's start at z = 0.
                                    auto box = [](engine::GameObject* g) {
                                        auto* b = g->AddComponent<engine::physics::BoxCollider>();
                                        b->SetSize({1, 1, 1});
                                        return b;
                                    };
                                    auto* button = go.AddComponent<InteractableButtonComponent>();
                                    button->Interactable = console;
                                    button->collider = box(child("ButtonCap", {0, 0, 5}));
                                    // Gets no collider, and neither do the slider, the trace
                                    // surface and the wheel component. Any press grabs them,
                                    // wherever the ray points, so a held cursor in one test acts
                                    // on several controls at once.
                                    auto* joystick = go.AddComponent<InteractableJoystickComponent>();
                                    joystick->Interactable = console;
                                    joystick->stick = child("Stick", {-3, 0, 0})->transform();
                                    joystick->TargetTransform = child("StickTarget", {0, 1, 0})->transform();
                                    joystick->MaxRadius = 0.5f;
                                    joystick->MouseScalar = 0.1f;
                                    auto* knob = go.AddComponent<InteractableKnobComponent>();
                                    knob->Interactable = console;
                                    auto* knobGo = child("Knob", {3, 0, 5});
                                    knob->knob = knobGo->transform();
                                    knob->collider = box(knobGo);
                                    knob->MouseScaler = 2;
                                    knob->JoystickScaler = 0.5f;
                                    // Degrees per unit of scaled input: a full stick gives 1 x 0.5
                                    // x 10 = 5 degrees per tick, and a mouse delta of 1 gives 1 x
                                    // 2 x 10 = 20 degrees.
                                    knob->RotationPerInput = 10;
                                    auto* slider = go.AddComponent<InteractableSliderComponent>();
                                    slider->Interactable = console;
                                    slider->handle = child("Handle", {0, 0, -4})->transform();
                                    // The whole length of the guide, centred on 0, so the handle's
                                    // position runs from -1 to 1.
                                    slider->GuideLength = 2;
                                    slider->BindingScaler = 4;
                                    slider->MouseScaler = 10;
                                    auto* trace = go.AddComponent<InteractableLineTraceComponent>();
                                    trace->Interactable = console;
                                    auto* quad = child("TraceQuad", {0, 0, 0});
                                    // Twice as wide as it is high, so that the texel tests would
                                    // notice if the surface's scale were left out or its axes were
                                    // swapped.
                                    quad->transform()->SetLocalScale({2, 1, 1});
                                    trace->TextureTransform = quad->transform();
                                    // The bound probe has to be added before the loose one, since
                                    // the base tick test tells them apart by their order on the
                                    // object.
                                    go.AddComponent<ProbeControl>()->Interactable = console;
                                    go.AddComponent<ProbeControl>(); // not bound to the station
                                    auto* wheelGo = child("Wheel", {0, -3, 0});
                                    wheelGo->AddComponent<engine::physics::SphereCollider>();
                                    auto* body = wheelGo->AddComponent<engine::physics::Rigidbody>();
                                    // With gravity off and the position frozen the body can only
                                    // turn in place, so its motion comes from the torque that the
                                    // control puts in.
                                    body->SetUseGravity(false);
                                    body->SetConstraints(engine::physics::RigidbodyConstraints::FreezePosition);
                                    auto* wheel = go.AddComponent<InteractableWheelComponent>();
                                    wheel->Interactable = console;
                                    wheel->Root = child("WheelCentre", {0, -3, 0})->transform();
                                    wheel->wheel = body;
                                    // A torque scale of 1 makes the torque on the z axis equal to
                                    // degrees times delta time, which lets the tests read degrees
                                    // straight from it.
                                    wheel->Torque = 1;
                                    go.SetActive(true);
                                }};

    engine::net::NetworkId id;
    // Shared by the controls of all peers. Peer 2's copies therefore see the same held cursor as
    // peer 1's, and when they do nothing it is because of who uses the station, not for want of
    // input.
    ScriptedInput input;

    // The runner has to be set before Use hands the input out, because a control may ask for the
    // mouse delta in the very next tick.
    Panel() {
        id = Spawn(1, panel);
        input.runner = c.Runner(1);
        Use(1);
    }
    // Waits until both the user and peer 2 see the new focus, then gives the scripted input to the
    // controls on all peers. The input arrives after the use has begun, so the start hooks have
    // already run by then.
    void Use(int peer) {
        Interact(peer, id);
        EXPECT_TRUE(c.StepUntil([&] { return Focus(2, id) == Player(peer) && Focus(peer, id) == Player(peer); }));
        c.Step(2);
        // Asking for the base class finds all the kinds of control on the panel at once, the two
        // probes included.
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                for (auto* control : At(i, id)->gameObject()->GetComponents<InteractableInputComponent>())
                    control->SetTaskInput(&input);
            });
    }
    // Finds the first component of the type on that peer's own copy of the panel. For a type that
    // is there twice, such as the probe, that is the bound one, so the tests fetch probes by index
    // instead.
    template <class T>
    T* Control(int peer) {
        return c.In(peer, [&] { return At(peer, id)->gameObject()->GetComponent<T>(); });
    }
    // Runs the function inside the given peer, so whatever it calls acts as that peer. Control
    // enters the peer a second time from within, so the calls to In have to nest. The result comes
    // back by value, which keeps later checks independent of the live component.
    template <class T, class F>
    auto On(int peer, F&& f) {
        return c.In(peer, [&] { return f(*Control<T>(peer)); });
    }
};

TEST(Controls, ButtonFollowsTheCursorThatPressedItAndItsBinding) {
    Panel p;
    std::vector<std::string> edges;
    // The callbacks sit on peer 1's copy alone, so the list records what the owner's control
    // reports and not what peer 2 sees.
    p.On<InteractableButtonComponent>(1, [&](InteractableButtonComponent& b) {
        b.AddWasPressedCallback(engine::Unowned([&](InteractableButtonComponent*) { edges.push_back("pressed"); }));
        b.AddWasReleasedCallback(engine::Unowned([&](InteractableButtonComponent*) { edges.push_back("released"); }));
    });
    auto downOn = [&](int peer) { return p.On<InteractableButtonComponent>(peer, [](auto& b) { return b.IsDown.Get(); }); };

    // A press beside the cap does nothing.
    p.input.AimAt(1.5f);
    p.input.held = true;
    p.c.Step(3);
    EXPECT_FALSE(downOn(1));
    // Lets go before aiming at the cap, so that what follows is a new press and not the old one
    // dragged onto it.
    p.input.held = false;
    p.c.Step(2);

    // A press on the cap holds it down, seen by the other peer, even when the cursor leaves.
    p.input.AimAt(0);
    p.input.held = true;
    // Waiting on peer 2 checks two things at once: that the owner's press was taken, and that it
    // reached the other peer.
    ASSERT_TRUE(p.c.StepUntil([&] { return downOn(2); }));
    p.input.AimAt(40);
    p.c.Step(3);
    EXPECT_TRUE(downOn(1));
    EXPECT_EQ(p.On<InteractableButtonComponent>(2, [](auto& b) { return b.LastPlayerToPushButton.Get(); }), p.Player(1));
    // A binding while the cursor is held leaves the state to the cursor.
    p.On<InteractableButtonComponent>(1, [](auto& b) { b.BindingDown(false); });
    EXPECT_TRUE(downOn(1));
    p.input.held = false;
    ASSERT_TRUE(p.c.StepUntil([&] { return !downOn(2); }));
    // Exactly one pair: the missed press, the many ticks of holding and the binding call during
    // the hold added no edges of their own.
    EXPECT_EQ(edges, (std::vector<std::string>{"pressed", "released"}));

    // The binding alone presses it; only the owner's binding counts.
    p.On<InteractableButtonComponent>(2, [](auto& b) { b.BindingDown(true); });
    p.c.Step(3);
    // Peer 2 does not use the station, so its binding leaves the owner's button up even after a
    // few ticks.
    EXPECT_FALSE(downOn(1));
    p.On<InteractableButtonComponent>(1, [](auto& b) { b.BindingDown(true); });
    ASSERT_TRUE(p.c.StepUntil([&] { return downOn(2); }));

    // Ending the use while down clears it without a release.
    edges.clear();
    p.EndInteract(1, p.id);
    ASSERT_TRUE(p.c.StepUntil([&] { return !downOn(2) && !downOn(1); }));
    // A press is thus not always followed by a release callback. A listener that starts something
    // on the press also has to handle the end of the use.
    EXPECT_TRUE(edges.empty());
}

TEST(Controls, JoystickDraggedByTheMouseStaysInsideItsRadiusAndRecentresOnRelease) {
    Panel p;
    std::vector<Vector2> reported;
    p.On<InteractableJoystickComponent>(1, [&](InteractableJoystickComponent& j) {
        // Collects the normalized values, that is the offset divided by the radius, so both axes
        // stay within -1 and 1.
        j.AddChangedValueCallback(engine::Unowned([&](InteractableJoystickComponent*, Vector2 v) { reported.push_back(v); }));
    });
    auto values = [&] { return p.On<InteractableJoystickComponent>(1, [](auto& j) { return j.GetJoystickValues(); }); };
    p.input.held = true; // no collider: any press grabs it
    p.c.Step(2);
    ASSERT_TRUE(p.On<InteractableJoystickComponent>(1, [](auto& j) { return j.IsJoystickComponentClicked(); }));

    // 2 x 0.1 = 0.2 of the radius 0.5.
    p.input.Move({2, 0});
    p.c.Step(2);
    EXPECT_NEAR(values().x, 0.4f, 1e-5f);
    EXPECT_NEAR(values().y, 0, 1e-5f);
    // Diagonally beyond the radius: each axis clamps, then the point is pulled onto the circle.
    p.input.Move({4, 4});
    p.c.Step(2);
    // The offset goes from (0.2, 0) to (0.6, 0.4), and x clamps to 0.5. The length of (0.5, 0.4)
    // is about 0.64, so scaling it to the radius 0.5 gives about (0.39, 0.31), reported as (0.78,
    // 0.62).
    Vector2 v = values();
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 1.0f, 1e-4f);
    EXPECT_NEAR(v.x / v.y, 0.5f / 0.4f, 1e-3f); // from (0.2, 0) + (0.4, 0.4), x clamped to 0.5 first
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back().x, v.x, 1e-5f);
    // The other peer shows the owner's stick direction.
    const engine::Quaternion direction = p.On<InteractableJoystickComponent>(1, [](auto& j) { return j.CurrentDirection.Get(); });
    // Needed for the comparison that follows: with both sticks still at rest, peer 2 would match
    // without having received anything.
    EXPECT_FALSE(direction == engine::Quaternion::identity);
    // Exact equality can be reached because the mouse is still by now, so the owner's direction no
    // longer changes while peer 2 catches up.
    ASSERT_TRUE(p.c.StepUntil([&] {
        return p.On<InteractableJoystickComponent>(2, [&](auto& j) { return j.stick->localRotation() == direction; });
    }));
    // Release: back to the centre, reported as (0, 0).
    p.input.held = false;
    // Recentring resets the values and the shared direction together, which is why peer 2 is
    // checked for the identity rotation as well.
    p.c.Step(2);
    EXPECT_EQ(values(), Vector2::zero);
    EXPECT_EQ(reported.back(), Vector2::zero);
    EXPECT_TRUE(p.c.StepUntil([&] {
        return p.On<InteractableJoystickComponent>(2, [](auto& j) { return j.CurrentDirection.Get() == engine::Quaternion::identity; });
    }));
}

TEST(Controls, GamepadStickOnTheJoystickRecentresOnTheFirstMouseTickWithoutMotion) {
    Panel p;
    p.input.held = true;
    p.input.gamepad = true;
    p.input.virtualCursor = true;
    p.input.stick = {1, 0};
    p.c.Step(3);
    auto values = [&] { return p.On<InteractableJoystickComponent>(1, [](auto& j) { return j.GetJoystickValues(); }); };
    EXPECT_NEAR(values().x, 1, 1e-5f);
    // The cursor stays held and the stick value stays at {1, 0}. The change of device alone makes
    // the control read the mouse, whose delta is zero here, and drop the offset that the gamepad
    // had set.
    p.input.gamepad = false;
    p.c.Step(2);
    EXPECT_EQ(values(), Vector2::zero);
}

TEST(Controls, KnobTurnsByAFixedStepPerTickOfTheStickAndByTheMouseDrag) {
    Panel p;
    std::vector<Vector3> deltas, absolutes;
    p.On<InteractableKnobComponent>(1, [&](InteractableKnobComponent& k) {
        k.AddChangedRotationDeltaCallback(engine::Unowned([&](InteractableKnobComponent*, Vector3 d) { deltas.push_back(d); }));
        k.AddChangedRotationAbsoluteCallback(engine::Unowned([&](InteractableKnobComponent*, Vector3 a) { absolutes.push_back(a); }));
    });
    // A press that misses the knob does not grab it (the knob needs its collider).
    p.input.AimAt(-1.5f);
    p.input.held = true;
    // The stick is already pushed fully during the miss, so the empty list shows that the grab is
    // missing and not the input.
    p.input.stick = {1, 0};
    p.c.Step(3);
    EXPECT_TRUE(deltas.empty());
    p.input.held = false;
    p.c.Step(2);

    p.input.AimAt(3);
    p.input.held = true;
    p.c.Step(4);
    ASSERT_FALSE(deltas.empty());
    // The step does not scale with delta time: the knob turns by the same amount in each tick that
    // the stick is held. Pushing right gives a negative angle about z.
    for (const Vector3& d : deltas) EXPECT_NEAR(d.z, -5.0f, 1e-3f); // 1 x 0.5 x 10 per tick
    const float angle = absolutes.back().z;
    // The absolute angle wraps into 0 to 360. From a start at 0, four reported steps of -5 give
    // 340, so this also checks that no step went unreported.
    EXPECT_NEAR(angle, 360.0f - 5.0f * static_cast<float>(deltas.size()), 1e-2f);
    // Mouse: delta x 2 x 10, once.
    deltas.clear();
    // The stick is let go first, or its 5 degrees per tick would mix with the drag. The knob is
    // still grabbed from the press above, so the mouse acts at once.
    p.input.stick = Vector2::zero;
    p.input.Move({-0.5f, 3});
    p.c.Step(3);
    // Three steps give one report, because the delta is gone after the tick that read it.
    ASSERT_EQ(deltas.size(), 1u);
    // Dragging left turns the other way: -(-0.5 x 2 x 10) = 10. The motion of 3 in y has no part
    // in it.
    EXPECT_NEAR(deltas[0].z, 10.0f, 1e-3f);
    const engine::Quaternion rotation = p.On<InteractableKnobComponent>(1, [](auto& k) { return k.CurrentRotation.Get(); });
    EXPECT_TRUE(p.c.StepUntil([&] {
        return p.On<InteractableKnobComponent>(2, [&](auto& k) { return k.knob->localRotation() == rotation; });
    }));
}

TEST(Controls, SliderMovesWithinItsGuideAndReportsNoMotionAtItsLimit) {
    Panel p;
    std::vector<float> deltas;
    p.On<InteractableSliderComponent>(1, [&](InteractableSliderComponent& s) {
        s.AddChangedPositionDeltaCallback(engine::Unowned([&](InteractableSliderComponent*, float d) { deltas.push_back(d); }));
    });
    struct Feed {
        // The first two are fed to the slider, the last two are the position and the reported
        // change expected afterwards.
        float dt, x, position, delta;
    };
    // BindingScaler 4, guide +-1.
    const Feed feeds[] = {{0.1f, 1, 0.4f, 0.4f}, {0.1f, -0.5f, 0.2f, -0.2f}, {1, 1, 1, 0.8f}, {1, 1, 1, 0}, {0.5f, -10, -1, -2}};
    // The rows build on each other. From 0, 1 x 4 x 0.1 gives 0.4, and -0.5 x 4 x 0.1 brings it
    // back to 0.2. Then 0.2 + 4 stops at 1, a change of 0.8, and the same push again changes
    // nothing. Last, 1 - 20 stops at -1, a change of -2.
    for (const Feed& f : feeds) {
        deltas.clear();
        p.On<InteractableSliderComponent>(1, [&](auto& s) { s.ChangePositionFromJoystick(f.dt, {f.x, 0}); });
        EXPECT_NEAR(p.On<InteractableSliderComponent>(1, [](auto& s) { return s.CurrentPosition.Get(); }), f.position, 1e-5f);
        // One report per call, also at the limit, where the change is 0. A listener can therefore
        // not take a report as proof that the slider moved.
        ASSERT_EQ(deltas.size(), 1u);
        EXPECT_NEAR(deltas[0], f.delta, 1e-5f);
    }
    // Not the owner: ignored.
    p.On<InteractableSliderComponent>(2, [&](auto& s) { s.ChangePositionFromJoystick(1, {1, 0}); });
    EXPECT_NEAR(p.On<InteractableSliderComponent>(1, [](auto& s) { return s.CurrentPosition.Get(); }), -1, 1e-5f);
    // An exact comparison works because the position is clamped to the end of the guide, and the
    // handle's local x is that position itself.
    ASSERT_TRUE(p.c.StepUntil([&] {
        return p.On<InteractableSliderComponent>(2, [](auto& s) { return s.handle->localPosition().x == -1.0f; });
    }));
    // The mouse drags it by the normalized cursor motion x MouseScaler (10).
    p.input.normalized = {0.5f, 0.5f};
    // The cursor is placed before the press, and two steps pass before it moves, so the drag is
    // measured from 0.5.
    p.input.held = true;
    p.c.Step(2);
    p.input.normalized = {0.55f, 0.9f};
    p.c.Step(2);
    // A motion of 0.05 times 10 moves the slider by 0.5, from -1 to -0.5. The larger motion in y
    // is ignored.
    EXPECT_NEAR(p.On<InteractableSliderComponent>(1, [](auto& s) { return s.CurrentPosition.Get(); }), -0.5f, 1e-4f);
}

TEST(Controls, ControlsTakeNoInputWhileTheirStationIsFree) {
    Panel p;
    p.EndInteract(1, p.id);
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Focus(1, p.id).IsNone(); }));
    p.c.Step(2);
    // Both ways in are tried on the free station: the direct binding calls here, then a press
    // aimed right at the button's cap. Neither may change anything.
    p.On<InteractableSliderComponent>(1, [](auto& s) { s.ChangePositionFromJoystick(1, {1, 0}); });
    p.On<InteractableButtonComponent>(1, [](auto& b) { b.BindingDown(true); });
    p.input.held = true;
    p.input.AimAt(0);
    p.c.Step(3);
    EXPECT_EQ(p.On<InteractableSliderComponent>(1, [](auto& s) { return s.CurrentPosition.Get(); }), 0.0f);
    EXPECT_FALSE(p.On<InteractableButtonComponent>(1, [](auto& b) { return b.IsDown.Get(); }));
    // Even the pressed state reads false although the cursor is held, so code that asks for it
    // needs no check of its own for a free station.
    EXPECT_FALSE(p.On<InteractableButtonComponent>(1, [](auto& b) { return b.IsInputDown(); }));
}

TEST(Controls, TheBaseTickFollowsTheStationsUseAndTheCursor) {
    Panel p;
    // Fetched anew on each call, as each peer has its own two probes. They come in the order in
    // which the prefab added them: bound first, loose second.
    auto probes = [&](int peer) {
        return p.c.In(peer, [&] { return p.At(peer, p.id)->gameObject()->GetComponents<ProbeControl>(); });
    };
    auto bound = [&](int peer) { return probes(peer).at(0); };
    auto loose = [&](int peer) { return probes(peer).at(1); };
    p.input.held = true;
    p.c.Step(3);
    // The trace reaches back to the start of the use: the hook, then the ticks before the cursor
    // was held, then those with it held.
    EXPECT_EQ(bound(1)->Trace(), "started input- input+");
    // Without a station there is no start of use to report, yet the loose control reads the same
    // input.
    EXPECT_EQ(loose(1)->Trace(), "input- input+");
    EXPECT_EQ(bound(2)->Trace(), "") << "only the owner ticks its controls";
    // A disabled press keeps the hooks running with the cursor released.
    p.c.In(1, [&] { bound(1)->PressDisabled = true; });
    p.c.Step(3);
    // "input-" and not "update-": HandleInput still runs, it just sees the cursor as released.
    EXPECT_EQ(bound(1)->Trace(), "input-");
    p.c.In(1, [&] { bound(1)->InteractionDisabled = true; });
    p.c.Step(3);
    // Unlike a disabled press, this stops both hooks, so not even an "update" entry is written.
    EXPECT_EQ(bound(1)->Trace(), "");
    p.c.In(1, [&] {
        bound(1)->InteractionDisabled = false;
        bound(1)->PressDisabled = false;
    });
    loose(1)->Trace();
    // The use ends: stopped once on the owner, then nothing; the loose control reads on.
    p.EndInteract(1, p.id);
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Focus(1, p.id).IsNone(); }));
    p.c.Step(5);
    // Ticks may still run before the use ends, so what comes before the last entry is left open
    // and just the end of the trace is checked.
    const std::string after = bound(1)->Trace();
    EXPECT_EQ(after.substr(after.size() - std::string("stopped").size()), "stopped");
    // The first and the last place found are the same, so the stop hook ran exactly once, even
    // with several ticks after the end of the use.
    EXPECT_EQ(after.find("stopped"), after.rfind("stopped"));
    EXPECT_FALSE(p.c.In(1, [&] { return bound(1)->IsInputDown() || bound(1)->CanHandleInput(); }));
    EXPECT_TRUE(p.c.In(1, [&] { return loose(1)->IsInputDown() && loose(1)->CanHandleInput(); }));
    // Being unbound frees a control from the station's use, but not from the question of which
    // peer may drive it: peer 2's loose copy still takes no input.
    EXPECT_FALSE(p.c.In(2, [&] { return loose(2)->CanHandleInput(); }));
}

TEST(Controls, TraceSurfaceReportsTheTexelUnderTheCursorOnPressAndWhileDragging) {
    Panel p;
    struct Report {
        bool inside;
        Vector2 texel;
    };
    std::vector<Report> reports;
    p.On<InteractableLineTraceComponent>(1, [&](InteractableLineTraceComponent& t) {
        t.AddTexelDownCallback(engine::Unowned([&](InteractableLineTraceComponent*, bool inside, Vector2 texel, Vector3) {
            reports.push_back({inside, texel});
        }));
    });
    p.input.planeHit = Vector3(0, 0, 0);
    p.c.Step(2);
    EXPECT_TRUE(reports.empty()) << "nothing before a press";
    p.input.held = true;
    p.c.Step(3);
    // Three held ticks with no mouse motion add nothing beyond the report of the press itself.
    ASSERT_EQ(reports.size(), 1u) << "the press reports once";
    EXPECT_TRUE(reports[0].inside);
    // The centre of the quad is halfway along both axes, and 0.5 x 64 = 32.
    EXPECT_EQ(reports[0].texel, Vector2(32, 32));
    // Dragging reports where the cursor is, off the surface too.
    p.input.planeHit = Vector3(-0.5f, 0.25f, 0);
    // Moving the hit point is not enough, because a held surface reports again only on mouse
    // motion. The size of the motion does not matter: the texel comes from the hit point.
    p.input.Move({1, 1});
    p.c.Step(3);
    ASSERT_EQ(reports.size(), 2u);
    // In x, -0.5 on a width of 2 is -0.25, plus 0.5 is 0.25, and 0.25 x 64 = 16. In y, 0.25 on a
    // height of 1 plus 0.5 is 0.75, which gives 48.
    EXPECT_EQ(reports[1].texel, Vector2(16, 48));
    p.input.planeHit = Vector3(5, 0, 0);
    p.input.Move({1, 0});
    p.c.Step(3);
    ASSERT_EQ(reports.size(), 3u);
    // The callback still comes for a point off the surface, so listeners have to look at the flag
    // before they use the texel.
    EXPECT_FALSE(reports[2].inside);
    // Released: no more reports, even with motion.
    p.input.held = false;
    p.c.Step(2);
    EXPECT_FALSE(p.On<InteractableLineTraceComponent>(1, [](auto& t) { return t.IsGrabbed(); }));
    p.input.Move({1, 0});
    p.c.Step(3);
    EXPECT_EQ(reports.size(), 3u);
}

// Degrees of turn put in, read back from the torque with Torque 1 about the wheel's axis.
struct TorqueLog {
    // The stick test stores degrees, already divided by the delta time. The cursor test stores the
    // raw torque and divides the sum at the end.
    std::vector<float> inputs;
    float dt = 1;
    float Total() const {
        float t = 0;
        for (float v : inputs) t += v;
        return t;
    }
};

TEST(Controls, WheelTurnedByTheStickAcrossTheSeamAddsOneFullTurnAndShowsOnTheOtherPeer) {
    Panel p;
    TorqueLog log;
    std::vector<float> angles;
    p.On<InteractableWheelComponent>(1, [&](InteractableWheelComponent& w) {
        // The stick is fed with a delta time of 1, so dividing by it leaves plain degrees.
        w.onTorqueChange.AddPersistentListener([&](Vector3 torque) { log.inputs.push_back(torque.z / log.dt); });
        w.AddAngleChangedCallback(engine::Unowned([&](InteractableWheelComponent*, float a) { angles.push_back(a); }));
    });
    // Turns an angle into a point on the unit circle, as a stick pushed fully in that direction
    // would report it.
    auto feed = [&](int peer, float degrees) {
        const float r = degrees / 180.0f * std::numbers::pi_v<float>;
        p.On<InteractableWheelComponent>(peer, [&](auto& w) { w.ChangeRotationFromJoystick(log.dt, {std::cos(r), std::sin(r)}); });
    };
    // Counter-clockwise from 300 degrees, through 0, back to 300.
    for (int step = 0; step <= 12; ++step) feed(1, static_cast<float>((300 + 30 * step) % 360));
    // Thirteen feeds give twelve inputs, since the first one just sets the angle to measure from.
    EXPECT_EQ(log.inputs.size(), 12u);
    EXPECT_NEAR(log.Total(), 360.0f, 0.05f);
    // Checked one by one, because a wrong step at the seam could hide in a sum. From 330 to 0 the
    // plain difference is -330, and it has to come out as 30.
    for (float v : log.inputs) EXPECT_NEAR(v, 30.0f, 0.01f);
    // On past the seam and clockwise back across it.
    log.inputs.clear();
    // The wheel still remembers 300 from the full turn, so these three feeds are three steps of
    // 30.
    feed(1, 330);
    feed(1, 0);
    feed(1, 30);
    EXPECT_NEAR(log.Total(), 90.0f, 0.05f);
    log.inputs.clear();
    feed(1, 0);
    feed(1, 330);
    feed(1, 300);
    EXPECT_NEAR(log.Total(), -90.0f, 0.05f);
    // A released stick starts a new turn: no jump.
    log.inputs.clear();
    // Forgets the last angle. Otherwise the feed of 180 after 300 would count as a turn of -120.
    p.On<InteractableWheelComponent>(1, [](auto& w) { w.ClearRotationFromJoystick(); });
    feed(1, 180);
    EXPECT_TRUE(log.inputs.empty());
    // Only the owner's feed counts.
    feed(2, 270);
    EXPECT_TRUE(log.inputs.empty());

    // Physics turns the owner's wheel; the other peer shows its rotation, as of one of the
    // last few ticks (state travels once per interval of ticks each way).
    ASSERT_TRUE(p.c.StepUntil([&] { return !angles.empty(); }));
    // The feeds above ran with no step between them and add up to 360 degrees counter-clockwise,
    // so the wheel turns in the positive direction.
    for (float a : angles) EXPECT_GT(a, 0.0f);
    // The owner's wheel keeps turning while its state travels, so peer 2 shows a rotation that the
    // owner had some ticks ago. The last six are kept to compare with.
    std::deque<engine::Quaternion> recent;
    ASSERT_TRUE(p.c.StepUntil([&] {
        const auto owner = p.On<InteractableWheelComponent>(1, [](auto& w) { return w.CurrentRotation.Get(); });
        recent.push_back(owner);
        if (recent.size() > 6) recent.pop_front();
        return p.On<InteractableWheelComponent>(2, [&](auto& w) {
            const auto shown = w.wheel->transform()->localRotation();
            // The owner must have left the identity rotation, or two wheels that never moved would
            // pass as a match.
            return !(owner == engine::Quaternion::identity) && std::find(recent.begin(), recent.end(), shown) != recent.end();
        });
    }));
}

TEST(Controls, WheelCircledByTheCursorAddsOneFullTurnAndNothingWhileHeldStill) {
    Panel p;
    TorqueLog log;
    // The control multiplies by its own tick's delta time, so that value is taken from peer 1 to
    // turn the summed torque back into degrees.
    log.dt = p.c.In(1, [] { return engine::Time::deltaTime(); });
    p.On<InteractableWheelComponent>(1, [&](InteractableWheelComponent& w) {
        w.onTorqueChange.AddPersistentListener([&](Vector3 torque) { log.inputs.push_back(torque.z); });
    });
    const Vector3 centre = p.On<InteractableWheelComponent>(1, [](auto& w) { return w.Root->position(); });
    // Puts the cursor's hit point on a circle of radius 1 around the wheel's centre, in the plane
    // across its z axis.
    auto at = [&](float degrees) {
        const float r = degrees / 180.0f * std::numbers::pi_v<float>;
        p.input.planeHit = centre + Vector3(std::cos(r), std::sin(r), 0);
    };
    // Stays the same for the whole test, so the turn that is measured can come only from the hit
    // point on the plane.
    p.input.cursor = {300, 200};
    at(300);
    // Pressed with the hit point already at 300 degrees, so the grab itself adds no turn.
    p.input.held = true;
    p.c.Step(2);
    ASSERT_TRUE(p.On<InteractableWheelComponent>(1, [](auto& w) { return w.IsGrabbed(); }));
    for (int step = 1; step <= 12; ++step) {
        at(static_cast<float>((300 + 30 * step) % 360));
        // The second step sees the same angle as the first and adds nothing to the sum.
        p.c.Step(2);
    }
    // Each input is degrees x deltaTime; the tick's delta is the frame's.
    float total = 0;
    for (float v : log.inputs) total += v;
    ASSERT_GT(log.dt, 0.0f);
    EXPECT_NEAR(total / log.dt, 360.0f, 0.1f);
    // Held still: nothing more.
    const size_t before = log.inputs.size();
    p.c.Step(5);
    // Compares the number of calls and not the sum, so a listener called with a zero torque would
    // fail here too.
    EXPECT_EQ(log.inputs.size(), before);
}

// ---- selection

class SelectionTest : public testkit::WorldFixture {
protected:
    // Builds six buttons, each with an outline that starts switched off, so a lit outline in the
    // tests comes from the selection.
    SelectionTest() {
        selection = engine::GameObject::Create("Panel")->AddComponent<InteractableInputSelection>();
        for (int i = 0; i < 6; ++i) {
            auto* go = engine::GameObject::Create("Control");
            auto* control = go->AddComponent<InteractableButtonComponent>();
            control->Outline = go->AddComponent<Orvane::Presentation::OutlineMesh>();
            control->Outline->SetEnabled(false);
            selection->Selectables.push_back(control);
        }
    }
    // The lit state of the outlines in list order, so one comparison shows both that the right one
    // is lit and that no other is.
    std::vector<bool> Outlines() const {
        std::vector<bool> out;
        for (auto& s : selection->Selectables) out.push_back(s->GetOutline()->enabled());
        return out;
    }
    InteractableInputSelection* selection = nullptr;
};

TEST_F(SelectionTest, NavigationMovesOncePerPushAndStaysInsideTheListAndTheRow) {
    using D = InteractableInputSelection::DirectionType;
    // With 3 columns the six controls form two rows, 0 1 2 and 3 4 5. Moving down adds 3 and
    // moving up takes 3 away, and a move that would leave the row or the list is dropped.
    struct Case {
        D direction;
        int start;
        // One call of Navigate per entry, so a repeated value stands for a stick that is still
        // held.
        std::vector<Vector2> frames;
        int expected;
    };
    const Case cases[] = {
        {D::Horizontal, 0, {{1, 0}, {1, 0}, {0.5f, 0}}, 1},             // held: one move
        {D::Horizontal, 0, {{1, 0}, {0, 0}, {1, 0}}, 2},                // released between
        {D::Horizontal, 0, {{-1, 0}}, 0},                              // no wrap
        {D::Horizontal, 5, {{1, 0}}, 5},
        {D::Vertical, 2, {{0, 1}}, 1},                                 // up goes earlier
        {D::Vertical, 2, {{0, -1}, {0, 0}, {0, -1}}, 4},
        {D::Both, 2, {{1, 0}}, 2},                                     // last column of row 0 (3 columns)
        {D::Both, 1, {{1, 0}}, 2},
        {D::Both, 3, {{-1, 0}}, 3},                                    // first column of row 1
        {D::Both, 1, {{0, -1}}, 4},
        {D::Both, 4, {{0, -1}}, 4},                                    // down from the last row
        {D::Both, 4, {{0, 1}}, 1},
        {D::Both, 1, {{1, -1}}, 2},                                    // horizontal wins
    };
    for (const Case& c : cases) {
        selection->Direction = c.direction;
        selection->NumColumns = 3;
        selection->SetCurrentSelection(c.start);
        // Releases the push left over from the case before. Without it, the first frame of this
        // case could count as still held and not move.
        selection->Navigate(Vector2::zero);
        for (Vector2 f : c.frames) selection->Navigate(f);
        EXPECT_EQ(selection->CurrentSelection(), c.expected) << static_cast<int>(c.direction) << " from " << c.start;
        std::vector<bool> lit(6, false);
        lit[static_cast<size_t>(c.expected)] = true;
        EXPECT_EQ(Outlines(), lit);
    }
    // Indexes outside the list are ignored, not clamped, so the selection stays at 2, where the
    // last case left it.
    selection->SetCurrentSelection(9);
    selection->SetCurrentSelection(-1);
    EXPECT_EQ(selection->GetCurrentSelectable(), selection->Selectables[2].Get());
    // Disabling the selection also puts out the outline it had lit, so no control stays marked.
    selection->SetEnabled(false);
    EXPECT_EQ(Outlines(), std::vector<bool>(6, false));
}

class JoystickSoundsTest : public testkit::WorldFixture {};

TEST_F(JoystickSoundsTest, PressOnEachNewExtremeAndReleaseOnReturningToTheCentre) {
    auto* sfx = engine::GameObject::Create("Stick")->AddComponent<InteractableJoystickSfxPlayer>();
    struct Step {
        Vector2 value;
        // 1 for the press sound, -1 for the release sound, 0 for none.
        int played;
    };
    // The steps run on one player and depend on their order. An axis counts as extreme above 0.9:
    // 0.91 presses, 0.9 does not. A second axis reaching its extreme presses again, while losing
    // one of two is silent. The release comes when the last one is lost, as at (0, 0.5), before
    // the stick is back at the centre.
    const Step steps[] = {
        {{0.95f, 0}, 1},  {{1, 0}, 0},     {{0.95f, 0.95f}, 1}, {{0, 1}, 0}, {{0, 0.5f}, -1},
        {{0, 0}, 0},      {{-1, 0}, 1},    {{-0.9f, 0}, -1},    {{0, -0.91f}, 1},
    };
    for (const Step& s : steps) EXPECT_EQ(sfx->OnJoystickChanged(s.value), s.played) << s.value.x << "," << s.value.y;
}

} // namespace
