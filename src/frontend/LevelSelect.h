#pragma once

#include <unordered_set>
#include <vector>

#include "core/GameData.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Events.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class NavigationScope;
class RectTransform;
class ScrollView;

// A mode button: writes the mode into the setup asset and tells the level list.
class ModeSelect : public Component {
public:
    // Raised after a mode button has written the mode index.
    static inline StaticEvent OnModeSelected;

    void OnModeSelect(int _index);
};

// One mode's level list in the scene.
struct LevelDetails {
    FURROW_FIELDS(LevelDetails);
    static constexpr bool kIsRecord = true;
    FURROW_FIELD(Asset<LevelSelectSO>, levelSelectSO);
    FURROW_FIELD(std::vector<Ref<Object>>, buttons);  // button i stands for level i
    FURROW_FIELD(Ref<Object>, parentContainer);       // optional; shown only while this mode is
    FURROW_FIELD(Ref<ScrollView>, scrollRect);        // the mode's horizontal list
    // The list's content; insets come from the asset
    FURROW_FIELD(Ref<RectTransform>, contentRectTransfrom);
    FURROW_FIELD(float, oldPos) = 0.0f;  // normalised scroll position of the last scroll sound
};

// Builds the chosen mode's level list when a mode button is pressed: that mode's list shown
// and the others hidden, one button per level, each marked locked, played or current from the
// mode's stored progress and showing the coins its win pays; a level button records its level,
// and scrolling ticks.
class LevelSelect : public Component {
public:
    FURROW_FIELDS(LevelSelect);
    FURROW_FIELD(std::vector<LevelDetails>, modeLevels);  // by mode index
    FURROW_FIELD(Asset<SetupSO>, setupScriptable);        // the menu manager's, taken on each build
    // Optional: the level screen's keyboard scope, whose focus starts on the level to play.
    FURROW_FIELD(Ref<NavigationScope>, navigation);

    void SelectLevel(int _index);
    void ScrollRectSound();
    // Builds the current mode's list; called through OnModeSelected.
    void ContentSetup();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    Subscription onModeSelected_;

    LevelDetails* CurrentMode();
    void EnableModeLevelButtons(LevelDetails& mode, int totalLevels);
    void LockLevel(LevelDetails& mode, int i);
    void ToggleLevelLock(LevelDetails& mode, int i, bool unlocked);
    void TogglePlayedStatusScale(LevelDetails& mode, int i);
    void TogglePlayStatus(LevelDetails& mode, int i, bool current);
    void SetChild(Object& button, bool has, int child, bool active);
    void ShowReward(LevelDetails& mode, int i);
    void ShowLevelToPlay(LevelDetails& mode, int totalLevels);
    void Report(const std::string& line);

    std::unordered_set<std::string> reported_;
};

void RegisterLevelSelectTypes();

}  // namespace furrow
