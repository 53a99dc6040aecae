/*
 * Gives engine tests a behaviour whose steps land in one journal shared by every probe, read back
 * whole or by label. Nothing here empties that journal, so entries stay until a caller clears it
 * through the reference.
 */
#include "engine/probe.h"

namespace test {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::vector<std::string> JournalOf(const std::string& label) {
    std::vector<std::string> entries;
    // Searching from position 0 matches only at the start, and the colon keeps label "a" from
    // taking in "ab:Tick".
    for (const std::string& entry : Journal())
        if (entry.rfind(label + ":", 0) == 0) entries.push_back(entry);
    return entries;
}

// The label is read at each call, so relabelling a probe leaves its earlier entries under the old
// name.
void Probe::Note(const char* step) { Journal().push_back(label + ":" + step); }

void Probe::Ping() { Note("Ping"); }

void Probe::Hit(float amount) {
    Note("Hit");
    hits.push_back(amount);
}

// Never finishes by itself: it notes one entry, then one more each time it is resumed.
engine::Routine Probe::Tick() {
    for (;;) {
        Note("Tick");
        co_await engine::NextFrame();
    }
}

// In each step the note comes before the hook, so whatever the hook journals follows the step's
// own entry.
void Probe::OnCreate() {
    Note("Create");
    if (onCreate) onCreate(*this);
}
void Probe::OnActivate() {
    Note("Activate");
    if (onActivate) onActivate(*this);
}
void Probe::OnStart() {
    Note("Start");
    if (onStart) onStart(*this);
}
void Probe::OnFrame() {
    Note("Frame");
    if (onFrame) onFrame(*this);
}
void Probe::OnAfterFrame() { Note("AfterFrame"); }
void Probe::OnDisable() {
    Note("Disable");
    if (onDisable) onDisable(*this);
}
void Probe::OnDestroy() {
    Note("Destroy");
    if (onDestroy) onDestroy(*this);
}

// The constant exists only so that its initialiser registers the names during static
// initialisation.
[[maybe_unused]] static const bool kProbeModes = engine::RegisterEnum<ProbeMode>(
    {{"Idle", ProbeMode::Idle}, {"Busy", ProbeMode::Busy}, {"Broken", ProbeMode::Broken}});

// The hooks and `hits` are not registered as fields; tests reach them directly in C++.
ENGINE_REGISTER(Probe, engine::Behaviour) {
    r.Field("label", &Probe::label)
        .Field("speed", &Probe::speed)
        .Field("count", &Probe::count)
        .Field("flag", &Probe::flag)
        .Field("offset", &Probe::offset)
        .Field("tint", &Probe::tint)
        .Field("mode", &Probe::mode)
        .Field("other", &Probe::other)
        .Field("partner", &Probe::partner)
        .Field("others", &Probe::others)
        .Field("crateTemplate", &Probe::crateTemplate)
        .Field("asset", &Probe::asset)
        .Field("onUse", &Probe::onUse);
    r.Operation("Ping", &Probe::Ping).Operation("Hit", &Probe::Hit);
    r.Routine("Tick", &Probe::Tick);
}

ENGINE_REGISTER(Listener, engine::Behaviour) { r.Operation("Ping", &Listener::Ping); }

}  // namespace test
