/*
 * Runs a countdown and writes it to a text. The manager's timeRunning flag gates it:
 * TimeRunningState sets the flag, OnFrame counts only while it is set, and Timer clears it when
 * time has run out.
 */
#include "gameplay/TimerController.h"

#include <cmath>
#include <cstdio>

#include "gameplay/GameManager.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Graphic.h"

namespace furrow {

void TimerController::OnFirstRun() {
    // Converted once here, so the rest of the code works in seconds.
    if (!useSeconds) time *= 60.0f;
    gameManager = GameManager::GetInstance(GetWorld());
}

void TimerController::OnFrame() {
    if (gameManager && gameManager->timeRunning) Timer();
}

void TimerController::Timer() {
    if (time > 0.0f) {
        time -= GetTime().DeltaTime();
        DisplayTime(time);
    } else {
        // Reached on the frame after time falls to zero or below, so that last value has already
        // been displayed.
        time = 0.0f;
        if (gameManager) gameManager->timeRunning = false;
    }
}

void TimerController::DisplayTime(float t) {
    // One second is added so the display never reads 0 while time is left.
    const float u = t + 1.0f;
    // With 65.4 seconds left, u is 66.4, giving 1 and 6, shown as 01:06.
    minutes = std::floor(u / 60.0f);
    seconds = std::floor(std::fmod(u, 60.0f));
    Text* text = timerText.Get();
    if (!text) return;
    char buffer[96];
    // Both values are whole, so printing without decimals is exact.
    std::snprintf(buffer, sizeof buffer, "%02.0f:%02.0f", minutes, seconds);
    text->text = buffer;
    if (time <= 10.0f) {
        text->color = {1.0f, 0.0f, 0.0f, 1.0f};
        std::snprintf(buffer, sizeof buffer, "%.0f", seconds);
        text->text = buffer;
    }
}

void TimerController::TimeRunningState(bool _state) {
    if (!gameManager) gameManager = GameManager::GetInstance(GetWorld());
    if (gameManager) gameManager->timeRunning = _state;
    if (Object* clock = clockObj.Get()) clock->SetActive(_state);
    if (Text* text = timerText.Get()) text->SetEnabled(_state);
}

void RegisterTimerControllerTypes() {
    RegisterType<TimerController>("TimerController")
        .Op("TimeRunningState", &TimerController::TimeRunningState);
}

}  // namespace furrow
