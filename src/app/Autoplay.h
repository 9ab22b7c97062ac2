#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace furrow {

class World;

// Which level the bot plays to: a mode (0 farming, 1 tug of war) and a level of it, from 0.
struct AutoplayGoal {
    int mode = 0;
    int level = 0;
};

// The autoplay bot: plays from wherever the game is (the boot scene, a menu, a level) to the
// win screen of its goal, using only what a player has. It looks at the interface tree and
// the world as they are drawn (screens shown, buttons on top, the guidance line, the field,
// the vehicle) and answers with taps, holds and drags of fingers on the on-screen controls,
// through the same input calls the window's touch events use. A locked goal is reached the
// way a player reaches it: by winning the levels before it and taking the win screen's Next.
//
// One line per milestone goes to `out` ("autoplay: ..."). It gives up (and says why) when a
// level takes far longer than it should or keeps being failed.
class Autoplay {
public:
    Autoplay(World& world, AutoplayGoal goal, std::ostream& out);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Before each World::Step: looks at the last frame and puts in this frame's input.
    void BeforeFrame();
    // The goal's win screen is up (or the bot gave up).
    bool Done() const;
    // 0 once the goal is won, 1 when the bot gave up.
    int ExitCode() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// "M:L" with M and L whole numbers from 0; false when the text is not that.
bool ParseAutoplayGoal(const std::string& text, AutoplayGoal& goal);

}  // namespace furrow
