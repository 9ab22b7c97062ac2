/*
 * Tells how the device reaches the network from an override, a probe or a walk over the
 * interfaces, in that order of preference. GetReachability answers an override at once without
 * touching the cache; otherwise it returns the cached answer and renews it once a second has
 * passed. The cache changes inside a const method without a lock, so calls belong on one thread.
 */
#include "platform/device/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"

namespace furrow {
namespace {

constexpr auto kRecheckInterval = std::chrono::seconds(1);

#ifndef __EMSCRIPTEN__
bool IsCarrierInterface(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ppp"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

// An address that can carry traffic off the link: IPv4, or IPv6 beyond link-local.
bool IsRoutable(const sockaddr* addr) {
    // getifaddrs lists an interface without an address with a null pointer.
    if (!addr) return false;
    if (addr->sa_family == AF_INET) return true;
    if (addr->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
        return !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr);
    }
    return false;
}
#endif

}  // namespace

Reachability Network::CheckInterfaces(std::string* error) {
#ifdef __EMSCRIPTEN__
    // A page sees no interfaces; the browser backend gives a probe of its own.
    (void)error;
    return Reachability::NotReachable;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        if (error) *error = std::strerror(errno);
        return Reachability::NotReachable;
    }
    Reachability best = Reachability::NotReachable;
    for (const ifaddrs* it = list; it; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        // IFF_UP says the interface is switched on, IFF_RUNNING that it is operational; a wired
        // port without its cable can have the first alone.
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (!IsRoutable(it->ifa_addr)) continue;
        // Carrier data is only held until a LAN turns up, so the list's order does not matter.
        // Nothing ranks above a LAN, so the walk stops there, by break so that the list is still
        // freed.
        if (it->ifa_name && IsCarrierInterface(it->ifa_name)) {
            if (best == Reachability::NotReachable) best = Reachability::ViaCarrierData;
        } else {
            best = Reachability::ViaLocalAreaNetwork;
            break;
        }
    }
    freeifaddrs(list);
    return best;
#endif
}

Reachability Network::GetReachability() const {
    if (override_)
        return *override_ ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
    const auto now = std::chrono::steady_clock::now();
    // A newly set probe is first asked when the current answer runs out.
    if (!cached_ || now - checkedAt_ >= kRecheckInterval) {
        std::string error;
        cached_ = probe_ ? probe_() : CheckInterfaces(&error);
        // The check runs every second; one line a world says it all.
        if (!error.empty() && !reportedNoList_) {
            reportedNoList_ = true;
            Log::Warning("Network: cannot list interfaces: " + error +
                         "; treating the device as offline");
        }
        checkedAt_ = now;
    }
    return *cached_;
}

}  // namespace furrow
