#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/World.h"

namespace furrow {

// How the device reaches the internet, as the game's flows ask it.
enum class Reachability {
    NotReachable,
    ViaCarrierData,       // a mobile-data interface (wwan, rmnet, ppp)
    ViaLocalAreaNetwork,  // any other interface: wired or wireless LAN
};

// Network reachability of the device: some non-loopback interface is up, running and has a
// routable address. The answer is cached and checked again at most once a second, since the
// game asks it in many places of a frame. Tests and the autoplay bot pin it with SetOverride.
class Network : public WorldSystem {
public:
    Reachability GetReachability() const;
    // Either kind of reachability.
    bool IsReachable() const { return GetReachability() != Reachability::NotReachable; }

    // true: reachable over the local network; false: not reachable; empty: ask the device.
    void SetOverride(std::optional<bool> reachable) { override_ = reachable; }
    std::optional<bool> Override() const { return override_; }

    // The device's answer now, without the cache; why the interfaces cannot be listed, when
    // they cannot, in error.
    static Reachability CheckInterfaces(std::string* error = nullptr);
    // Where the device's answer comes from when it is not the interfaces (the browser's own
    // online flag); empty: CheckInterfaces.
    void SetProbe(std::function<Reachability()> probe) { probe_ = std::move(probe); }

private:
    std::optional<bool> override_;
    std::function<Reachability()> probe_;
    mutable std::optional<Reachability> cached_;
    mutable bool reportedNoList_ = false;
    mutable std::chrono::steady_clock::time_point checkedAt_{};
};

}  // namespace furrow
