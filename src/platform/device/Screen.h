#pragma once

#include <memory>

#include "platform/engine/World.h"

namespace furrow {

// Which way the screen is turned. The landscape names follow the device: LandscapeLeft is
// portrait turned a quarter counter-clockwise (the right edge up), LandscapeRight clockwise.
enum class ScreenOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation,  // only as a request: follow the device
};

// Screen sleep time-out values besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// What the window backend does with the screen settings the game asks for.
class ScreenBackend {
public:
    virtual ~ScreenBackend() = default;
    virtual void ApplySleepTimeout(int timeout) = 0;  // seconds or a SleepTimeout value
    virtual void ApplyOrientation(ScreenOrientation requested) = 0;
};

// The window the game draws into: its size in pixels, the display's density and orientation,
// and the screen settings the game asks for. The backend keeps size, density and display
// orientation current; headless it stays at 1280x720 landscape.
class Screen : public WorldSystem {
public:
    // Window size in pixels (what the renderer draws and touches are measured in).
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);

    // Display density in dots per inch; 0 when the display does not say.
    float Dpi() const { return dpi_; }
    void SetDpi(float dpi) { dpi_ = dpi > 0.0f ? dpi : 0.0f; }

    // How the screen is turned now. The window's shape decides landscape or portrait (a desktop
    // window wider than high is landscape); the display, when it reports a turn of that kind,
    // decides left or right and upside down.
    ScreenOrientation Orientation() const;
    // Backend: the display's own report (Unknown where it has none).
    void SetDisplayOrientation(ScreenOrientation orientation) { display_ = orientation; }

    // The orientation the game asks for, default LandscapeLeft. A phone turns its screen to it;
    // a desktop window keeps its shape.
    ScreenOrientation RequestedOrientation() const { return requested_; }
    void SetOrientation(ScreenOrientation requested);

    // Seconds of no input before the display may sleep, or a SleepTimeout value (default
    // SystemSetting).
    int SleepTimeoutSetting() const { return sleepTimeout_; }
    void SetSleepTimeout(int timeout);

    // Installs the backend and applies the current settings through it; null: none (headless).
    void SetBackend(std::unique_ptr<ScreenBackend> backend);

    // Window pixels per pixel of the 1080-high reference layout.
    float ReferenceScale() const { return static_cast<float>(height_) / kReferenceHeight; }
    // A touch target of referencePixels (1080-high reference) in window pixels, never smaller
    // than minimumMillimetres on the display when its density is known, so buttons stay large
    // enough for a finger on a small, dense phone screen.
    float TouchTargetSize(float referencePixels, float minimumMillimetres = 7.0f) const;

    static constexpr float kReferenceHeight = 1080.0f;

private:
    int width_ = 1280;
    int height_ = 720;
    float dpi_ = 0.0f;
    ScreenOrientation display_ = ScreenOrientation::Unknown;
    ScreenOrientation requested_ = ScreenOrientation::LandscapeLeft;
    int sleepTimeout_ = SleepTimeout::SystemSetting;
    std::unique_ptr<ScreenBackend> backend_;
};

}  // namespace furrow
