/*
 * Gives a test a component whose calls from the engine can be compared as one string. Lifecycle
 * overrides and callable operations end in Note, which counts, journals and then runs the hook.
 * Frame, fixed and late steps pass through Tick first, which decides whether they are counted and
 * journaled at all.
 */
#pragma once

// A component that records its lifecycle calls into a shared journal, with hooks that let a
// test act from inside any call.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"

namespace furrow::test {

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    std::string Joined() const {
        std::string out;
        for (const auto& l : lines) out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

class Probe : public Component {
public:
    Probe() : Component(TickFrame | TickFixed | TickLate) {}

    std::string label = "p";
    int calls = 0;
    // Not owned. Null means no line is written, though calls still goes up and the hook still
    // runs.
    Journal* journal = nullptr;
    bool logTicks = false;  // frame, fixed and late are noisy; off unless a test wants them
    std::function<void(Probe&, const std::string& hook)> onHook;

    void Ping() { Note("ping"); }
    void PingInt(int v) { Note("ping" + std::to_string(v)); }
    void PingInts(int a, int b) { Note("ping" + std::to_string(a) + "+" + std::to_string(b)); }
    void Tell(std::string what, float seconds, Object* who) {
        // Three characters of the number are kept: 1.5 becomes "1.500000" and then "1.5".
        Note("tell " + what + " " + std::to_string(seconds).substr(0, 3) + " " +
             (who ? who->Name() : "nobody"));
    }

    static void Register() {
        RegisterType<Probe>("Probe")
            .Field("label", &Probe::label)
            .Field("calls", &Probe::calls)
            .Op("Ping", &Probe::Ping)
            .Op("PingInt", &Probe::PingInt)
            .Op("PingInt", &Probe::PingInts)
            .Op("Tell", &Probe::Tell);
    }

protected:
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnFirstRun() override { Note("first"); }
    void OnFixedStep() override { Tick("fixed"); }
    void OnFrame() override { Tick("frame"); }
    void OnLateFrame() override { Tick("late"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }

private:
    // With logTicks off the hook still hears the tick, but calls and the journal stay unchanged.
    void Tick(const std::string& what) {
        if (logTicks)
            Note(what);
        else if (onHook)
            onHook(*this, what);
    }
    // The hook comes last, so this line is already in the journal when the hook's own actions add
    // more.
    void Note(const std::string& what) {
        ++calls;
        if (journal) journal->Add(label + "." + what);
        if (onHook) onHook(*this, what);
    }
};

}  // namespace furrow::test
