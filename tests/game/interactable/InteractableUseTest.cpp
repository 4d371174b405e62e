// One player at a time uses a station: the predicted start, the confirmed start after the
// handshake, the end, the rollback of a refused start, take-overs, and who may say a task ended.
#include "tests/game/interactable/InteractableFixture.h"

using namespace interact_test;
using engine::LogType;
using engine::net::NetworkId;
using engine::net::PlayerRef;

// Follows one use of a focused station through its whole life. `Trace()` hands back what the
// station recorded since the last call and starts afresh, so each expected string covers only the
// stretch since the previous one. Peer 0 spawns the station and peer 1 uses it, so the confirmed
// start has to wait for ownership to move, which separates the predicted calls from the confirmed
// ones.
TEST(InteractableUse, AFocusedUseIsPredictedThenConfirmedOnEveryPeerAndEndsEverywhere) {
    Crew crew;
    NetworkId id = crew.Spawn(0, crew.focused);
    Console* mine = crew.At(1, id);
    std::vector<std::string> local, any[3];
    mine->onLocalPlayerPredictiveInteractStart.AddListener(engine::Unowned([&] { local.push_back("predicted"); }));
    mine->onLocalPlayerInteracting.AddListener(engine::Unowned([&] { local.push_back("interacting"); }));
    mine->onLocalPlayerDoneInteracting.AddListener(engine::Unowned([&] { local.push_back("done"); }));
    for (int i = 0; i < 3; ++i) {
        crew.At(i, id)->onAnyPlayerInteracting.AddListener(engine::Unowned([&any, i] { any[i].push_back("in"); }));
        crew.At(i, id)->onAnyPlayerDoneInteracting.AddListener(engine::Unowned([&any, i] { any[i].push_back("out"); }));
        // Drops whatever the spawn recorded, so the later comparisons begin with the use itself.
        crew.At(i, id)->Trace();
        any[i].clear();
    }

    crew.Interact(1, id);
    EXPECT_EQ(mine->Trace(), "check predict") << "the start is predicted at once";
    EXPECT_EQ(crew.Using(1), mine) << "the ape enters it before the answer";
    EXPECT_TRUE(mine->focusCamera->gameObject()->activeSelf());
    // The ape is already in the station locally, but the networked user is still empty: prediction
    // does not write `FocusPlayer`, the confirmed start does.
    EXPECT_TRUE(crew.Focus(1, id).IsNone());
    // Waits on the two peers that did not start the use, since the value reaching them shows that
    // it was replicated.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Focus(0, id) == crew.Player(1) && crew.Focus(2, id) == crew.Player(1); }));
    EXPECT_EQ(mine->Trace(), "complete start startRender") << "confirmed on the new owner";
    // Asks who the local player is, so it has to run with peer 1's world current, which `In`
    // arranges.
    EXPECT_TRUE(crew.c.In(1, [&] { return mine->IsLocalPlayerInteracting(); }));
    EXPECT_EQ(crew.At(0, id)->Trace(), "startRender");
    EXPECT_EQ(crew.At(2, id)->Trace(), "startRender");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(any[i], std::vector<std::string>{"in"}) << i;
    EXPECT_EQ(crew.Refusal(2, id), InteractFailureType::FocusPlayer);
    EXPECT_EQ(crew.Refusal(1, id), InteractFailureType::FocusPlayer) << "also for its own user";
    // Empties the trace after the refusal queries, so the next comparison holds nothing but the
    // end.
    mine->Trace();

    crew.EndInteract(1, id);
    EXPECT_EQ(crew.Using(1), nullptr) << "the ape leaves at once";
    EXPECT_FALSE(mine->focusCamera->gameObject()->activeSelf());
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Focus(0, id).IsNone() && crew.Focus(2, id).IsNone(); }));
    // The wait above ends as soon as peers 0 and 2 see no user; two more steps let the remaining
    // render callbacks arrive before the traces are compared.
    crew.c.Step(2);
    EXPECT_EQ(mine->Trace(), "finish finishRender");
    EXPECT_EQ(crew.At(0, id)->Trace(), "finishRender");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(any[i], (std::vector<std::string>{"in", "out"})) << i;
    EXPECT_EQ(local, (std::vector<std::string>{"predicted", "interacting", "done"}));
    EXPECT_EQ(crew.Refusal(2, id), InteractFailureType::None);
}

// An instant station has no focus, so neither the ape nor the networked state ever names a user.
// What is left to observe is the order of the calls and the move of ownership to the player who
// used it.
TEST(InteractableUse, AnInstantUseRunsOnTheNewOwnerWithoutAUser) {
    Crew crew;
    NetworkId id = crew.Spawn(0, crew.instant);
    crew.At(1, id)->Trace();
    crew.Interact(1, id);
    EXPECT_EQ(crew.Using(1), nullptr) << "nobody enters an instant station";
    // "check" and "predict" are recorded inside the call and make two entries, so a third one
    // means that the handshake was answered and the confirmed start has run.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.At(1, id)->trace.size() >= 3; }));
    EXPECT_EQ(crew.At(1, id)->Trace(), "check predict complete start");
    EXPECT_TRUE(crew.c.Runner(1)->FindObject(id)->HasStateAuthority());
    crew.c.Step(3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(crew.c.In(i, [&] { return crew.At(i, id)->IsInteracting(); })) << i;

    // Owned already: the confirmed start runs inside the call.
    crew.Interact(1, id);
    EXPECT_EQ(crew.At(1, id)->Trace(), "check predict complete start");
}

// Both players predict a start, but ownership can go to one of them only. The loser has to undo
// its prediction without ever running the confirmed start, and the winner must not notice.
TEST(InteractableUse, OfTwoPlayersStartingAtOnceTheSecondIsRolledBackAndLeaves) {
    Crew crew;
    NetworkId id = crew.Spawn(0, crew.focused);
    crew.At(1, id)->Trace();
    crew.At(2, id)->Trace();
    crew.Interact(1, id);
    // No step lies between the two calls, so the second player cannot yet know of the first and
    // predicts a start of its own.
    crew.Interact(2, id);
    EXPECT_EQ(crew.Using(2), crew.At(2, id)) << "both predicted";
    // Waits for both halves of the outcome on the losing peer: its ape is out, and it sees player
    // 1 as the user.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Using(2) == nullptr && crew.Focus(2, id) == crew.Player(1); }));
    crew.c.Step(3);
    EXPECT_EQ(crew.Using(1), crew.At(1, id));
    const std::string second = crew.At(2, id)->Trace();
    // `rfind(text, 0) == 0` tests for a prefix. Render callbacks for the winner's use may follow
    // the rollback, so the full string is not pinned.
    EXPECT_EQ(second.rfind("check predict rollback", 0), 0u) << "[" << second << "]";
    // The added spaces make this a whole-word search: "startRender", which the winner's use may
    // cause here, does not contain " start ", while a confirmed start would match even as the last
    // word.
    EXPECT_EQ((" " + second + " ").find(" start "), std::string::npos) << "never confirmed: " << second;
    EXPECT_FALSE(crew.At(2, id)->focusCamera->gameObject()->activeSelf());
    EXPECT_TRUE(crew.c.log.Contains(LogType::Log, "Failed to authorize because authority changing to player already"));
}

// The user never asks to leave here. Its peer learns of the take-over from the replicated user
// alone and has to release camera and movement by itself.
TEST(InteractableUse, AUserTakenOverIsPutOutAtTheExitAndFinishesLocally) {
    Crew crew;
    NetworkId id = crew.Spawn(0, crew.focused);
    crew.Interact(1, id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Focus(0, id) == crew.Player(1); }));
    crew.At(1, id)->Trace();
    // Player 3 takes the object over and records itself as the user.
    crew.c.In(2, [&] {
        Console* console = crew.At(2, id);
        // The callback may run after this lambda has returned, so it holds the console pointer and
        // the player as copies, not by reference.
        console->AuthorityHandler()->ForceAuthority([console, p = crew.Player(2)] { console->FocusPlayer = p; });
    });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Using(1) == nullptr; }));
    // The reverse of an ordinary end, which records "finish finishRender": here the change of user
    // is seen first, and the local finish follows from it.
    EXPECT_EQ(crew.At(1, id)->Trace(), "finishRender finish");
    EXPECT_FALSE(crew.At(1, id)->focusCamera->gameObject()->activeSelf());
    EXPECT_TRUE(crew.c.In(1, [&] { return ::Player::PlayerController::Local()->MovementEnabled(); })) << "free to walk";
}

// The station throws from its confirmed start. By then the user is recorded, so the error is only
// logged: the ape stays in, the camera stays on and the other peers see the player as the user.
TEST(InteractableUse, AFailingStartIsLoggedAndUndoesNothing) {
    Crew crew;
    NetworkId id = crew.Spawn(0, crew.focused);
    crew.At(1, id)->throwOnStart = true;
    crew.Interact(1, id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Focus(0, id) == crew.Player(1); }));
    EXPECT_TRUE(crew.c.log.Contains(LogType::Error, "Error while starting interact: jammed"));
    EXPECT_EQ(crew.Using(1), crew.At(1, id));
    EXPECT_TRUE(crew.At(1, id)->focusCamera->gameObject()->activeSelf());
}

TEST(InteractableUse, RefusalsComeInTheirOrderAndAUserWhoLeftBlocksNobody) {
    Crew crew;
    NetworkId id = crew.Spawn(0, crew.focused);
    Console* console = crew.At(2, id);
    struct Case {
        const char* what;
        std::function<void()> set;
        InteractFailureType expected;
    };
    // Read while runner 1 is still running, because the player is compared again after that runner
    // has shut down.
    const PlayerRef gone = crew.Player(1);
    // The cases build on each other and must run in this order. `allow` stays false from the
    // second case on, so turning research back on uncovers `CheckCanInteract` again; the last case
    // sets it true, which leaves the user as the only reason.
    const std::vector<Case> cases = {
        {"free", [] {}, InteractFailureType::None},
        {"the station says no", [&] { console->allow = false; }, InteractFailureType::CheckCanInteract},
        {"research off wins over everything", [&] { console->SetResearchEnabled(false); }, InteractFailureType::NeedsResearch},
        {"research back on", [&] { console->SetResearchEnabled(true); }, InteractFailureType::CheckCanInteract},
        {"a user in the session, who owns it", [&] {
             console->allow = true;
             crew.Interact(1, id);
         },
         InteractFailureType::FocusPlayer},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        crew.c.In(2, k.set);
        // Gives the handshake and the replicated user time to reach peer 2; the last case needs
        // it, since player 1 does not own the station at first.
        crew.c.Step(6);
        EXPECT_EQ(crew.Refusal(2, id), k.expected);
    }
    crew.c.In(1, [&] { crew.c.Runner(1)->Shutdown(); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.Runner(2)->ActivePlayers().size() == 2; }));
    // Leaving does not clear the networked user. The station is free because the recorded player
    // is no longer in the session, not because the field was reset.
    EXPECT_EQ(crew.Focus(2, id), gone);
    EXPECT_TRUE(crew.c.Runner(2)->FindObject(id)->StateAuthority().IsNone()) << "the platform leaves it ownerless";
    EXPECT_EQ(crew.Refusal(2, id), InteractFailureType::None) << "its user has left";
    // The next player takes it without asking anybody.
    console->Trace();
    crew.Interact(2, id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Focus(0, id) == crew.Player(2); }));
    EXPECT_EQ(console->Trace().rfind("check predict complete start", 0), 0u);

    // An object not spawned yet refuses; with research off that is the reason given.
    crew.c.In(2, [&] {
        // Created directly and not through a runner, so the component exists without being
        // spawned.
        auto* loose = engine::GameObject::Create("Loose")->AddComponent<Console>();
        InteractFailureType f;
        EXPECT_FALSE(loose->CanInteract(crew.Hands(2), f));
        EXPECT_EQ(f, InteractFailureType::IsSpawned);
        loose->SetResearchEnabled(false);
        loose->CanInteract(crew.Hands(2), f);
        EXPECT_EQ(f, InteractFailureType::NeedsResearch);
    });
}

TEST(InteractableUse, AnEndWhoseHandshakeFailsStillFreesTheStation) {
    Crew crew;
    NetworkId id = crew.Spawn(1, crew.focused);
    NetworkId part = crew.Spawn(1, crew.stubbornPart);
    // Each peer has its own copy of both objects, so the parenting is repeated in every world.
    for (int i = 0; i < 3; ++i)
        crew.c.In(i, [&] {
            crew.c.Runner(i)->FindObject(part)->transform()->SetParent(crew.c.Runner(i)->FindObject(id)->transform());
        });
    crew.Interact(1, id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Focus(0, id) == crew.Player(1); }));
    // Player 3 comes to hold a part of the station and will not give it up.
    crew.c.In(1, [&] { crew.c.Runner(1)->FindObject(part)->ReleaseStateAuthority(); });
    crew.c.Step(2);
    crew.c.In(2, [&] { crew.c.Runner(2)->FindObject(part)->RequestStateAuthority(); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.Runner(1)->FindObject(part)->StateAuthority() == crew.Player(2); }));

    crew.EndInteract(1, id);
    EXPECT_EQ(crew.Using(1), nullptr);
    // The user is cleared only after the handshake has timed out, so this wait gets a limit of its
    // own, 360 steps.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Focus(0, id).IsNone(); }, 60 * 6));
    EXPECT_TRUE(crew.c.log.Contains(LogType::Log, "test/FocusedConsole authority timed out")) << "the end was refused";
    EXPECT_EQ(crew.Refusal(0, id), InteractFailureType::None) << "nobody is blocked by a user who left it";
}

// Peer 1 spawned the station and owns it, peer 0 is the master and peer 2 is neither. The three
// send in turn, with steps in between so that the order heard is fixed.
TEST(InteractableUse, OnlyTheMasterOrTheOwnerSaysATaskEnded) {
    Crew crew;
    NetworkId id = crew.Spawn(1, crew.instant);
    std::vector<std::string> heard[3];
    for (int i = 0; i < 3; ++i) {
        Console* console = crew.At(i, id);
        console->onCompletedTask.AddListener(engine::Unowned([&heard, i] { heard[i].push_back("completed"); }));
        console->onSucceededTask.AddListener(engine::Unowned([&heard, i] { heard[i].push_back("succeeded"); }));
        console->onFailedTask.AddListener(engine::Unowned([&heard, i] { heard[i].push_back("failed"); }));
    }
    crew.c.In(2, [&] { crew.At(2, id)->Rpc_NotifyComplete(true); });
    crew.c.Step(3);
    for (auto& h : heard) EXPECT_TRUE(h.empty()) << "a peer that is neither";
    crew.c.In(0, [&] { crew.At(0, id)->Rpc_NotifyComplete(false); });
    crew.c.Step(3);
    crew.c.In(1, [&] { crew.At(1, id)->Rpc_NotifyComplete(true); });
    crew.c.Step(3);
    // Two accepted messages give four entries: the master's false is heard as completed and
    // failed, the owner's true as completed and succeeded. Peer 2's attempt adds nothing.
    for (auto& h : heard) EXPECT_EQ(h, (std::vector<std::string>{"completed", "failed", "completed", "succeeded"}));
}

// With the highlight set at tick 40, it must still be lit at 40, 41 and 42 and be gone at some
// later tick. Switching it off clears it at once, without that wait.
TEST(InteractableUse, AHighlightLastsTwoTicksUnlessRenewed) {
    Crew crew;
    NetworkId id = crew.Spawn(0, crew.instant);
    Console* console = crew.At(1, id);
    const int set = crew.c.In(1, [&] {
        console->SetLookingHighlight(true);
        return crew.c.Runner(1)->Tick();
    });
    int lastLit = set;
    // The condition also keeps the record: each time it finds the highlight lit it stores the
    // tick, so `lastLit` ends as the last lit tick seen.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        if (console->LastHighlightTick() == 0) return true;
        lastLit = crew.c.Runner(1)->Tick();
        return false;
    }));
    EXPECT_GE(lastLit, set + 2) << "still shown at t + 2";
    EXPECT_GT(crew.c.Runner(1)->Tick(), set + 2);
    crew.c.In(1, [&] { console->SetLookingHighlight(false); });
    EXPECT_EQ(console->LastHighlightTick(), 0);
}
