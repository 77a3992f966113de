#include "app/busy_gate.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// Plays a script of what the user and the window do against a gate, standing in for the
// window and its event loop, and logs what the gate makes happen, in order: the actions and
// held input as they run ("a", "b", ...), the hold on the input switched ("hold on",
// "hold off"), a step posted to the event loop ("post") and each failure reported
// ("report <message>").
class GateScript final : private BusyGate::Host {
public:
    using Step = std::function<void(GateScript&)>;

    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            step(*this);
        }
    }
    // What the event loop does: runs what was posted, in order, until nothing is left.
    void runEventLoop() {
        while (!m_posted.empty()) {
            std::function<void()> next = std::move(m_posted.front());
            m_posted.pop_front();
            next();
        }
    }

    BusyGate gate{*this};
    std::vector<std::string> log;
    int modalLoops = 0;  // how many are open now

private:
    void holdInput(bool holding) override { log.emplace_back(holding ? "hold on" : "hold off"); }
    bool isModalLoopOpen() const override { return modalLoops > 0; }
    void post(std::function<void()> step) override {
        log.emplace_back("post");
        m_posted.push_back(std::move(step));
    }
    void runReporting(const std::function<void()>& action) override {
        try {
            action();
        } catch (const std::exception& failure) {
            log.push_back(std::string("report ") + failure.what());
        }
    }

    std::deque<std::function<void()>> m_posted;
};

using Step = GateScript::Step;
using Steps = std::vector<Step>;

// A click on the window that asks for an action; the action logs its name, then does `then`.
Step act(const std::string& name, const Steps& then = {}) {
    return [name, then](GateScript& s) {
        s.gate.whenIdle([&s, name, then] {
            s.log.push_back(name);
            s.run(then);
        });
    };
}

// Input that the window's hold took out of the stream; delivered, it logs its name and
// does `then`.
Step input(const std::string& name, const Steps& then = {}) {
    return [name, then](GateScript& s) {
        s.gate.hold([&s, name, then] {
            s.log.push_back(name);
            s.run(then);
        });
    };
}

// A check: the window busy while `during` happens.
Step check(const Steps& during) {
    return [during](GateScript& s) {
        s.gate.runBusy([&s, &during] {
            s.log.emplace_back("check");
            s.run(during);
            s.log.emplace_back("checked");
        });
    };
}

Step failWith(const std::string& message) {
    return [message](GateScript&) { throw std::runtime_error(message); };
}

Step closeWindow() {
    return [](GateScript& s) {
        s.log.emplace_back("closed");
        s.gate.close();
    };
}

// A dialog or an error report: a modal loop, in which the event loop runs.
Step modalLoop(const Steps& inside = {}) {
    return [inside](GateScript& s) {
        s.log.emplace_back("modal opens");
        ++s.modalLoops;
        s.run(inside);
        s.runEventLoop();
        --s.modalLoops;
        s.log.emplace_back("modal closes");
    };
}

// A local event loop that is not modal (one that processes events while it waits).
Step localLoop() {
    return [](GateScript& s) {
        s.log.emplace_back("loop opens");
        s.runEventLoop();
        s.log.emplace_back("loop closes");
    };
}

// The window's own event loop gets its turn.
Step eventLoop() {
    return [](GateScript& s) { s.runEventLoop(); };
}

using Log = std::vector<std::string>;

TEST(BusyGateTest, Rules) {
    const struct {
        const char* rule;
        Steps steps;
        Log log;
        std::size_t heldAfter;
    } cases[] = {
        {"an action runs at once when the window is idle", {act("a")}, {"a"}, 0},
        {"input and actions during a check run afterwards, in order, from the event loop",
         {check({input("a"), act("b"), input("c")}), eventLoop()},
         {"hold on", "check", "checked", "post", "hold off", "a", "b", "c"},
         0},
        {"nothing held runs before the event loop has its turn",
         {check({input("a"), act("b")})},
         {"hold on", "check", "checked", "post"},
         2},
        {"what comes after the check but before the queue has run goes behind it",
         {check({input("a")}), act("b"), input("c"), eventLoop()},
         {"hold on", "check", "checked", "post", "hold off", "a", "b", "c"},
         0},
        {"a check without input lets the input through at once, and actions run at once",
         {check({}), act("b")},
         {"hold on", "check", "checked", "hold off", "b"},
         0},
        {"once the queue has run, actions run at once again",
         {check({input("a")}), eventLoop(), act("b")},
         {"hold on", "check", "checked", "post", "hold off", "a", "b"},
         0},
        {"a failed check is reported before anything held runs, with the input let through "
         "while the report shows",
         {check({input("a"), failWith("I/O error 5")}), eventLoop()},
         {"hold on", "check", "hold off", "report I/O error 5", "hold on", "post", "hold off", "a"},
         0},
        {"a check that a replayed input starts holds the input again; input during it goes "
         "behind what is still held",
         {check({input("a", {check({input("c")})}), input("b")}), eventLoop()},
         {"hold on", "check", "checked", "post", "hold off", "a", "hold on", "check", "checked",
          "post", "hold off", "b", "c"},
         0},
        {"nothing held runs inside the modal loop of a replayed action",
         {check({input("a", {check({input("x")})}), input("d", {modalLoop()}), input("e")}),
          eventLoop()},
         {"hold on", "check", "checked", "post", "hold off", "a", "hold on", "check", "checked",
          "post", "hold off", "d", "modal opens", "modal closes", "e", "x"},
         0},
        {"nothing held runs inside a local event loop of a replayed action",
         {check({input("a", {check({input("x")})}), input("d", {localLoop()}), input("e")}),
          eventLoop()},
         {"hold on", "check", "checked", "post", "hold off", "a", "hold on", "check", "checked",
          "post", "hold off", "d", "loop opens", "loop closes", "e", "x"},
         0},
        {"nothing held runs inside any other modal loop",
         {check({input("a")}), modalLoop()},
         {"hold on", "check", "checked", "post", "modal opens", "modal closes"},
         1},
        {"what waited for another modal loop runs at the next input after it closed",
         {check({input("a")}), modalLoop(), input("b"), eventLoop()},
         {"hold on", "check", "checked", "post", "modal opens", "modal closes", "post", "hold off",
          "a", "b"},
         0},
        {"a replayed action that fails is reported and the rest goes on",
         {check({input("a", {failWith("Cannot open AVI")}), input("b")}), eventLoop()},
         {"hold on", "check", "checked", "post", "hold off", "a", "report Cannot open AVI", "b"},
         0},
        {"nothing runs after a close during a check",
         {check({input("a"), closeWindow(), input("b"), act("c")}), act("d"), eventLoop()},
         {"hold on", "check", "closed", "checked", "hold off"},
         0},
        {"a replayed close drops the rest",
         {check({input("a"), input("close", {closeWindow()}), input("b")}), act("c"), eventLoop()},
         {"hold on", "check", "checked", "post", "hold off", "a", "close", "closed"},
         0},
        {"a check that fails after a close is still reported, and nothing else runs",
         {check({input("a"), closeWindow(), failWith("I/O error 5")}), eventLoop()},
         {"hold on", "check", "closed", "hold off", "report I/O error 5"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        GateScript script;
        script.run(c.steps);
        EXPECT_EQ(script.log, c.log);
        EXPECT_EQ(script.gate.heldCount(), c.heldAfter);
    }
}

TEST(BusyGateTest, BusyOnlyWhileTheWorkRuns) {
    GateScript script;
    std::vector<bool> busyInside;
    script.gate.runBusy([&] { busyInside.push_back(script.gate.isBusy()); });
    EXPECT_FALSE(script.gate.isBusy());
    script.gate.runBusy([&] {
        busyInside.push_back(script.gate.isBusy());
        throw std::runtime_error("I/O error 5");
    });
    EXPECT_FALSE(script.gate.isBusy());
    EXPECT_EQ(busyInside, (std::vector<bool>{true, true}));
    EXPECT_EQ(script.log.back(), "report I/O error 5");
}

}  // namespace
}  // namespace tavrel
