/*
 * Checks how delegates compare and how events rely on that when they add, remove and call
 * handlers. Most handlers write a name into a shared log, so one comparison shows both which ran
 * and in what order. Each wrapping of a lambda makes a new identity, so code that wants to remove
 * one later must keep the handler it added. The last test drives a single event from several
 * threads at once.
 */
#include "engine/core/Delegate.h"
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// Free functions have no object to write to, hence this global pointer. LogFixture aims it at its
// own log for one test and clears it afterwards; a logging handler run outside that span would
// write through null.
std::vector<std::string>* g_log = nullptr;
void FreeA() { g_log->push_back("freeA"); }
void FreeB() { g_log->push_back("freeB"); }

struct Base {
    virtual ~Base() = default;
    virtual void Hook() {}
};
struct Listener : Base {
    explicit Listener(std::string n) : name(std::move(n)) {}
    void OnEvent() { g_log->push_back(name); }
    void Other() { g_log->push_back(name + ".other"); }
    void Hook() override { g_log->push_back(name + ".hook"); }
    int Get() const { return 42; }
    std::string name;
};

struct LogFixture : ::testing::Test {
    std::vector<std::string> log;
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
};

} // namespace

using DelegateIdentity = LogFixture;
using EventTest = LogFixture;

TEST_F(DelegateIdentity, EqualityFollowsObjectAndMember) {
    Listener a("a"), b("b");
    Base* aAsBase = &a;
    auto lambda = [] {};
    // Wrapped once here so that its copies compare equal, while the table also converts the bare
    // lambda twice and gets two unequal delegates.
    Action<> lambdaDelegate = lambda;
    struct Case {
        const char* name;
        Action<> left, right;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same object and member", {&a, &Listener::OnEvent}, {&a, &Listener::OnEvent}, true},
        {"other object", {&a, &Listener::OnEvent}, {&b, &Listener::OnEvent}, false},
        {"other member", {&a, &Listener::OnEvent}, {&a, &Listener::Other}, false},
        {"virtual member through a base pointer", {aAsBase, &Base::Hook}, {&a, &Base::Hook}, true},
        {"same free function", FreeA, &FreeA, true},
        {"other free function", FreeA, FreeB, false},
        {"copies of one lambda delegate", lambdaDelegate, lambdaDelegate, true},
        {"the same lambda wrapped twice", lambda, lambda, false},
        {"empty", {}, nullptr, true},
        {"empty and bound", {}, FreeA, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
    }
    Func<int> getter(&a, &Listener::Get);
    EXPECT_EQ(getter(), 42);
    Action<> hook(aAsBase, &Base::Hook);
    hook();
    EXPECT_EQ(log, (std::vector<std::string>{"a.hook"})) << "virtual dispatch reaches the override";
    // Calling an empty delegate throws; it is not a silent no-op.
    EXPECT_THROW(Action<>()(), NullReferenceException);
}

TEST_F(EventTest, UnownedHandlersKeepTheirIdentityForRemoval) {
    Event<> event;
    event += Unowned(FreeA);
    event += Unowned(FreeB);
    event += Unowned(FreeA);
    // Takes out one entry, the latest match: A, B, A becomes A, B, as the logged order shows.
    event -= Unowned(FreeA);
    event -= Unowned([] {}); // never added: changes nothing
    EXPECT_EQ(event.Count(), 2u);
    event.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"freeA", "freeB"}));

    Event<>::Handler lambda = Unowned([] { g_log->push_back("lambda"); });
    event += lambda;
    event -= Unowned([] { g_log->push_back("lambda"); });
    EXPECT_EQ(event.Count(), 3u) << "an identical-looking lambda is another delegate";
    event -= lambda;
    EXPECT_EQ(event.Count(), 2u);
}

TEST_F(EventTest, InvokeUsesASnapshotAndStopsAtAnException) {
    Event<int> event;
    Event<int>::Handler remover;
    std::vector<int> seen;
    // The lambda captures remover by reference, so the variable must be declared first; by the
    // time the handler runs, it holds the handler itself and can be used to remove it.
    remover = Unowned([&](int v) {
        seen.push_back(v);
        event -= remover;
        event += Unowned([&](int x) { seen.push_back(x * 10); });
    });
    event += remover;
    event += Unowned([&](int v) { seen.push_back(v + 100); });
    // The walk uses the handlers as they stood at the start. The first call gives 1 and 101 and
    // does not run the one added meanwhile. The second finds the +100 handler first, then the
    // added one: 102 and 20.
    event(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 101})) << "changes during Invoke wait for the next one";
    seen.clear();
    event(2);
    EXPECT_EQ(seen, (std::vector<int>{102, 20}));

    Event<> failing;
    failing += Unowned([] { throw InvalidOperationException("handler failed"); });
    failing += Unowned(FreeA);
    // The exception leaves the call at once, so FreeA, next in line, is not reached and the log
    // stays empty.
    EXPECT_THROW(failing(), InvalidOperationException);
    EXPECT_TRUE(log.empty());
    failing.Clear();
    EXPECT_TRUE(failing.IsEmpty());
}

TEST(Event, ConcurrentAddAndRemove) {
    Event<> event;
    const int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and nothing
    // reallocates under them.
    std::vector<Event<>::Handler> kept(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each wrap has its own identity, so a thread removes its own handler and not
                // another's. The Invoke in between runs while other threads may be changing the
                // list.
                Event<>::Handler temporary = Unowned([] {});
                event += temporary;
                event.Invoke();
                event -= temporary;
            }
            kept[t] = Unowned([] {});
            event += kept[t];
        });
    }
    for (auto& th : threads) th.join();
    // The 4 x 200 = 800 temporary handlers are gone, and the one kept by each thread remains.
    EXPECT_EQ(event.Count(), size_t(kThreads));
    for (auto& k : kept) EXPECT_TRUE(event.Contains(k));
}
