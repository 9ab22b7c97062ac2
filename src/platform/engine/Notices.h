#pragma once

#include <deque>
#include <string>
#include <vector>

namespace furrow {

// Short lines for the player over whatever scene is on: a save that failed, storage that went
// away. Each text shows once a run, for a few seconds of real time, one after another. A world
// keeps its own (World::State<Notices>()); the interface draws the one on show.
class Notices {
public:
    static constexpr float kSeconds = 5.0f;  // real seconds each notice stays

    // False when the text was raised before in this run: it does not show again.
    bool Raise(const std::string& text) {
        for (const std::string& r : raised_)
            if (r == text) return false;
        raised_.push_back(text);
        queue_.push_back(text);
        return true;
    }
    // The notice on show, or null.
    const std::string* Showing() const { return queue_.empty() ? nullptr : &queue_.front(); }
    // Moves the clock on by a frame's real seconds.
    void Advance(float realSeconds) {
        if (queue_.empty()) return;
        shown_ += realSeconds;
        if (shown_ < kSeconds) return;
        queue_.pop_front();
        shown_ = 0.0f;
    }
    const std::vector<std::string>& Raised() const { return raised_; }

private:
    std::vector<std::string> raised_;
    std::deque<std::string> queue_;
    float shown_ = 0.0f;  // seconds the front notice has shown
};

}  // namespace furrow
