/*
 * Drives several engine worlds in one process against one in-process network, on a clock that
 * moves only in Step. AddPeer pairs a world with a runner object created inside it. Start hands a
 * session request to that runner, then steps the whole cluster until the returned task completes,
 * so starting one peer also advances the others.
 */
#include "tests/support/NetCluster.h"

#include "engine/core/GameObject.h"
#include "engine/net/NetworkEvents.h"

namespace testkit {

using namespace engine;
using namespace engine::net;

NetCluster::NetCluster(int peers, ClusterOptions options)
    : options_(std::move(options)), network_(std::make_shared<relay::InProcessNetwork>(options_.service)) {
    Debug::SetConsoleEnabled(false);
    network_->SetClock([this] { return now_; });
    network_->SetConditions(options_.link);
    for (int i = 0; i < peers; ++i) AddPeer();
}

NetCluster::~NetCluster() {
    // Shut every peer down while the network still exists, then drop the worlds.
    for (auto& p : peers_) {
        // Makes this peer's world current for its own shutdown; the scope ends before the next
        // peer's turn.
        World::Scope scope(*p.world);
        p.world->Shutdown();
    }
    peers_.clear();
    Debug::SetConsoleEnabled(true);
}

int NetCluster::AddPeer() {
    Peer p;
    p.world = std::make_unique<engine::World>("peer" + std::to_string(peers_.size()));
    // Frames run on a manual clock: scene loads measure their budget on it too, so a load's
    // frames do not depend on the machine's speed.
    engine::World* world = p.world.get();
    world->SetLoadClock([world] { return double(world->time().realtimeSinceStartup); });
    if (options_.setUpWorld) options_.setUpWorld(*p.world);
    // Must be in the list before NewRunner, which looks the peer up by index. The clock callback
    // survives the move because it holds the world's heap address, not the Peer's.
    peers_.push_back(std::move(p));
    int index = Count() - 1;
    NewRunner(index);
    return index;
}

NetworkRunner* NetCluster::Runner(int i) { return peers_.at(static_cast<size_t>(i)).runner.Get(); }

NetworkRunner* NetCluster::NewRunner(int i) {
    return In(i, [&] {
        auto* go = GameObject::Create("Runner " + std::to_string(i));
        go->AddComponent<NetworkEvents>();
        auto* runner = go->AddComponent<NetworkRunner>();
        peers_.at(static_cast<size_t>(i)).runner = runner;
        return runner;
    });
}

StartGameArgs NetCluster::Args(const std::string& session) const {
    StartGameArgs args;
    args.GameMode = GameMode::Shared;
    args.SessionName = session;
    args.Transport = network_;
    args.CustomAppSettings.AppVersion = "1.0";
    args.CustomAppSettings.FixedRegion = "eu";
    return args;
}

StartGameResult NetCluster::Start(int i, StartGameArgs args) {
    NetworkRunner* runner = Runner(i);
    if (!runner) runner = NewRunner(i);
    auto task = In(i, [&] { return runner->StartGame(std::move(args)); });
    StepUntil([&] { return task.IsCompleted(); });
    // With the default frame of 1/60 s, the 600 frames of StepUntil give a start ten seconds of
    // cluster time.
    if (!task.IsCompleted()) return StartGameResult{false, ShutdownReason::CloudTimeout, "the start did not complete"};
    return task.Result();
}

bool NetCluster::StartAll(const StartGameArgs& args) {
    for (int i = 0; i < Count(); ++i)
        if (!Start(i, args).Ok) return false;
    return true;
}

void NetCluster::Step(int frames) {
    for (int f = 0; f < frames; ++f) {
        // Moves once per frame, before the peers run, so they all see the same network time within
        // a frame.
        now_ += options_.frame;
        for (auto& p : peers_) p.world->Step(options_.frame);
    }
}

bool NetCluster::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
        if (done()) return true;
        Step();
    }
    // Checked once more so that a condition met by the very last frame still counts.
    return done();
}

} // namespace testkit
