#pragma once

#include <string>

#include "platform/engine/Preferences.h"

// The preference store's keys. Every reader and writer uses these texts; the store is
// case-sensitive and each key holds either an int or a float.
namespace furrow::PrefKeys {

inline constexpr const char* TotalCoins = "TotalCoins";  // int, the coin balance
inline constexpr const char* LevelCoins = "LevelCoins";  // int, extra coins of the last win
inline constexpr const char* Controls = "Controls";      // int, 0 arrows 1 wheel 2 tilt 3 joystick
inline constexpr const char* BGVolume = "BGVolume";      // float, music volume 0..1
inline constexpr const char* SFXVolume = "SFXVolume";    // float, effects volume 0..1
inline constexpr const char* MusicMute = "MusicMute";    // int, 1 audible, 0 muted
inline constexpr const char* SFXMute = "SFXMute";        // int, 1 audible, 0 muted
inline constexpr const char* MuteAudio = "MuteAudio";    // int, 1 mutes both, 0 unmutes both
inline constexpr const char* QualitySetting = "QualitySetting";  // int, graphics level 0..2
inline constexpr const char* CameraFar = "CameraFar";            // float, camera far distance
// int, the multisamples (0, 2, 4 or 8) the first run chose by the device's memory, or the quality
// level the player chose since brought; absent: the level's own.
inline constexpr const char* AntiAliasing = "AntiAliasing";
inline constexpr const char* FieldHighlight = "FieldHighlight";  // int, 0: cells left unmarked
inline constexpr const char* Setup = "Setup";              // int, 1 once first-run defaults exist
inline constexpr const char* DefaultTipsKey = "TipShown";  // int, loading tips counter
// int, 1 once the player answered the in-level offer of the joystick to a mouse
inline constexpr const char* JoystickOffer = "JoystickOffer";

// "Vehicles" followed by the index in plain decimal: vehicle 12 is "Vehicles12".
std::string VehicleOwned(int vehicleIndex);

// Whether a value read back from a damaged store can be one the game wrote: coins, counts and
// progress not negative, flags 0 or 1, schemes and levels in their range, volumes 0..1.
bool PlausibleSalvage(const std::string& key, Preferences::Value value);

// What the player is told, once a run, when progress cannot reach the disk.
inline constexpr const char* SaveFailedNotice = "Progress could not be saved: free some space";

}  // namespace furrow::PrefKeys
