#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/engine/Time.h"

namespace furrow {

// A world's clock as the waits of its sequences see it; the world keeps it up to date.
struct SequenceClock {
    std::int64_t scaledTicks = 0;
    std::int64_t realTicks = 0;
    std::int64_t frame = 0;
};

// A timed sequence: a coroutine owned by a component and resumed by the world once per frame.
//   Sequence Blink() { co_await Wait(0.5f); ... co_await WaitRealtime(1); co_await NextFrame(); }
// A sequence may co_await another Sequence; the inner one runs to completion first.
class Sequence {
public:
    enum class WaitKind : std::uint8_t { None, Scaled, Realtime, Frame, Until };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        std::int64_t until = 0;                // scaled or real time to reach, in ticks
        std::int64_t afterFrame = 0;           // never resume in the frame the wait began
        const SequenceClock* clock = nullptr;  // the owning world's, for the waits
        std::function<bool()> predicate;
        std::coroutine_handle<promise_type> continuation;     // the sequence awaiting this one
        std::coroutine_handle<promise_type>* leaf = nullptr;  // runner's innermost handle
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    if (p.leaf) *p.leaf = p.continuation;
                    return p.continuation;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // Awaiting a sequence runs it inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        auto& child = handle_.promise();
        child.continuation = parent;
        child.leaf = parent.promise().leaf;
        child.clock = parent.promise().clock;
        if (child.leaf) *child.leaf = handle_;
        return handle_;
    }
    void await_resume() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    Handle handle_;
};

struct WaitAwaiter {
    Sequence::WaitKind kind;
    double seconds;
    std::function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept {
        auto& p = h.promise();
        static const SequenceClock kNoWorld;
        const SequenceClock& c = p.clock ? *p.clock : kNoWorld;
        p.wait = kind;
        p.afterFrame = c.frame;
        p.until = Time::AddTicks(kind == Sequence::WaitKind::Realtime ? c.realTicks : c.scaledTicks,
                                 Time::ToTicks(seconds));
        p.predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

// Waits in scaled time: stands still while the time scale is 0.
inline WaitAwaiter Wait(double seconds) {
    return {Sequence::WaitKind::Scaled, seconds, {}};
}
// Waits in real (unscaled) time.
inline WaitAwaiter WaitRealtime(double seconds) {
    return {Sequence::WaitKind::Realtime, seconds, {}};
}
inline WaitAwaiter NextFrame() {
    return {Sequence::WaitKind::Frame, 0.0, {}};
}
// Checked once per frame, from the next frame on.
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {Sequence::WaitKind::Until, 0.0, std::move(predicate)};
}

}  // namespace furrow
