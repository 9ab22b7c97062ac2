#pragma once

// Registers types as the app's start-up does: each registration runs once per process (the
// type registry refuses a second one), however many tests and fixtures ask for it.
#include <initializer_list>
#include <set>

namespace furrow::test {

using Registration = void (*)();

inline void RegisterOnce(std::initializer_list<Registration> registrations) {
    static std::set<Registration> done;
    for (Registration r : registrations)
        if (done.insert(r).second) r();
}

}  // namespace furrow::test
