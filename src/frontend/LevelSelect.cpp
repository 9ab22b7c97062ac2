/*
 * Mode buttons store the chosen mode in the setup asset and raise an event; the level list,
 * subscribed while enabled, answers by rebuilding itself. A rebuild hides the modes' lists, shows
 * the chosen one, then sets up its buttons in index order from the progress kept in preferences.
 * The setup asset carries the mode index in and the preselected level index out. The helpers that
 * take a mode rely on CurrentMode having checked its levelSelectSO, and they dereference it
 * without a test.
 */
#include "frontend/LevelSelect.h"

#include <algorithm>

#include "frontend/MenuManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Reflection.h"
#include "platform/services/ButtonShine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "settings_audio/SoundManager.h"

namespace furrow {
namespace {

// Null both without a menu manager and without its asset.
SetupSO* MenuSetup(World& world) {
    MenuManager* m = MenuManager::GetInstance(world);
    return m ? m->setupScriptable.Get() : nullptr;
}

void Show(const Ref<Object>& object, bool active) {
    if (Object* o = object.Get()) o->SetActive(active);
}

// A missing component is skipped, so buttons may carry any mix of the effects.
template <class C>
void EnableOn(Object& o, bool enabled) {
    if (C* c = o.GetComponent<C>()) c->SetEnabled(enabled);
}

}  // namespace

void ModeSelect::OnModeSelect(int _index) {
    if (SetupSO* setup = MenuSetup(GetWorld()))
        setup->sModeIndex = _index;
    else
        Log::Warning("ModeSelect: the menu manager has no setup asset");
    // The index has to be stored by now: the level list reads it back from the setup asset while
    // it handles this event.
    if (OnModeSelected.HasSubscribers()) OnModeSelected.Raise();
}

void LevelSelect::OnEnabled() {
    onModeSelected_ = ModeSelect::OnModeSelected.Listen([this] { ContentSetup(); });
}

void LevelSelect::OnDisabled() {
    // The event is static and its listener captures this, so the subscription must not outlive the
    // enabled period.
    onModeSelected_.Reset();
}

void LevelSelect::Report(const std::string& line) {
    // insert reports true only for a line not seen before, so rebuilding does not repeat a
    // warning. Lines with different numbers count as different.
    if (reported_.insert(line).second) Log::Warning("LevelSelect: " + line);
}

// A non-null result has a valid index and a levelSelectSO. With 3 modes, 0 to 2 can pass, while -1
// and 3 are reported. The pointer goes into modeLevels and holds only while that vector is not
// resized.
LevelDetails* LevelSelect::CurrentMode() {
    const SetupSO* setup = setupScriptable.Get();
    if (!setup) {
        Report("no level list has been built yet");
        return nullptr;
    }
    const int mode = setup->sModeIndex;
    if (mode < 0 || mode >= static_cast<int>(modeLevels.size())) {
        Report("mode " + std::to_string(mode) + " has no level list (" +
               std::to_string(modeLevels.size()) + " modes)");
        return nullptr;
    }
    LevelDetails& m = modeLevels[static_cast<std::size_t>(mode)];
    if (!m.levelSelectSO) {
        Report("mode " + std::to_string(mode) + " has no levelSelectSO");
        return nullptr;
    }
    return &m;
}

void LevelSelect::ContentSetup() {
    if (modeLevels.empty()) return;
    if (MenuManager* m = MenuManager::GetInstance(GetWorld())) setupScriptable = m->setupScriptable;
    LevelDetails* mode = CurrentMode();
    // Checked before anything is hidden, so a bad mode leaves the lists on screen as they were.
    if (!mode) return;
    // The chosen mode is hidden too and shown again afterwards. With this order, an object shared
    // by several modes ends up visible.
    for (LevelDetails& other : modeLevels) {
        if (RectTransform* content = other.contentRectTransfrom.Get())
            content->GetObject().SetActive(false);
        if (ScrollView* list = other.scrollRect.Get()) list->GetObject().SetActive(false);
        Show(other.parentContainer, false);
    }
    if (RectTransform* content = mode->contentRectTransfrom.Get())
        content->GetObject().SetActive(true);
    if (ScrollView* list = mode->scrollRect.Get()) list->GetObject().SetActive(true);
    Show(mode->parentContainer, true);

    const LevelSelectSO& asset = *mode->levelSelectSO;
    EnableModeLevelButtons(*mode, asset.totalLevels);
    if (RectTransform* content = mode->contentRectTransfrom.Get()) {
        content->SetOffsetMin({asset.ContentLeft, content->OffsetMin().y});
        // The right inset counts inwards, hence the minus: a ContentRight of 40 gives an offset of
        // -40. Vertical offsets are kept.
        content->SetOffsetMax({-asset.ContentRight, content->OffsetMax().y});
    }
    // Ascending order matters, because LockLevel overwrites the preselected level at each unlocked
    // button and the last write must be the highest. ShowLevelToPlay reads that result, so it runs
    // after the loop.
    for (int i = 0; i < static_cast<int>(mode->buttons.size()); ++i) {
        LockLevel(*mode, i);
        ShowReward(*mode, i);
    }
    ShowLevelToPlay(*mode, asset.totalLevels);
}

// Locked levels show their coins too: what there is to play for.
void LevelSelect::ShowReward(LevelDetails& mode, int i) {
    const LevelSelectSO& asset = *mode.levelSelectSO;
    Object* button = mode.buttons[static_cast<std::size_t>(i)].Get();
    if (!asset.hasLevelReward || !button) return;
    const std::optional<int> coins = LevelReward(asset, i);
    SetChild(*button, true, asset.levelRewardChildCount, coins.has_value());
    if (!coins) {
        // Buttons past totalLevels are hidden, so a missing reward there is no fault.
        if (i < asset.totalLevels)
            Report(mode.levelSelectSO.path + " gives level " + std::to_string(i) + " no reward");
        return;
    }
    // SetChild has already reported a missing child, so a null one is passed over silently here.
    Object* child = asset.levelRewardChildCount >= 0
                        ? button->Child(static_cast<std::size_t>(asset.levelRewardChildCount))
                        : nullptr;
    if (Text* text = child ? child->GetComponent<Text>() : nullptr)
        text->text = std::to_string(*coins);
    else if (child)
        Report("\"" + child->Path() + "\" has no text for the reward");
}

// The list opens on the level to play (the highest unlocked, where the preselection stands),
// scrolled into view, and the keyboard's focus starts there.
void LevelSelect::ShowLevelToPlay(LevelDetails& mode, int totalLevels) {
    const SetupSO* setup = setupScriptable.Get();
    const int shown = std::min(totalLevels, static_cast<int>(mode.buttons.size()));
    if (!setup || shown <= 0) return;
    // Progress can run past the levels on show. With 10 levels, 15 buttons and progress 12, the
    // loop leaves index 12, shown is 10, and the list opens on button 9.
    const int level = std::clamp(setup->sLevelIndex, 0, shown - 1);
    Object* button = mode.buttons[static_cast<std::size_t>(level)].Get();
    if (!button) return;
    if (ScrollView* list = mode.scrollRect.Get()) list->ScrollIntoView(*button);
    if (NavigationScope* scope = navigation.Get()) {
        // Cleared first so that the level to play is the only candidate for the focus.
        scope->firstSelected.clear();
        if (auto* b = button->GetComponent<Button>()) scope->firstSelected.emplace_back(b);
    }
}

// Hides every button before showing the first ones, so none stays from an earlier build. With 10
// levels and 8 buttons, the shortage is reported and 8 are shown.
void LevelSelect::EnableModeLevelButtons(LevelDetails& mode, int totalLevels) {
    for (const Ref<Object>& b : mode.buttons) Show(b, false);
    const int count = static_cast<int>(mode.buttons.size());
    if (totalLevels > count)
        Report(mode.levelSelectSO.path + " has " + std::to_string(totalLevels) +
               " levels but the list only " + std::to_string(count) + " buttons");
    for (int i = 0; i < std::min(totalLevels, count); ++i)
        Show(mode.buttons[static_cast<std::size_t>(i)], true);
}

void LevelSelect::LockLevel(LevelDetails& mode, int i) {
    const LevelSelectSO& asset = *mode.levelSelectSO;
    // Progress is the index of the highest unlocked level. A stored 2 unlocks 0, 1 and 2; with
    // nothing stored, the default 0 unlocks the first level.
    const int progress = GetWorld().Prefs().GetInt(asset.prefName, 0);
    const bool unlocked = progress >= i;
    // After the loop this holds the highest unlocked button: the level preselected.
    if (unlocked)
        if (SetupSO* setup = setupScriptable.Get()) setup->sLevelIndex = i;
    ToggleLevelLock(mode, i, unlocked);
}

void LevelSelect::SetChild(Object& button, bool has, int child, bool active) {
    // The asset does not use this kind of child, so its index is ignored and nothing is reported.
    if (!has) return;
    // The sign is tested before the cast, which would turn -1 into a huge index.
    Object* c = child >= 0 ? button.Child(static_cast<std::size_t>(child)) : nullptr;
    if (!c) {
        Report("\"" + button.Path() + "\" has no child " + std::to_string(child));
        return;
    }
    c->SetActive(active);
}

void LevelSelect::ToggleLevelLock(LevelDetails& mode, int i, bool unlocked) {
    Object* button = mode.buttons[static_cast<std::size_t>(i)].Get();
    if (!button) return;
    const LevelSelectSO& asset = *mode.levelSelectSO;
    // Lock and number are opposites: a locked button shows the lock, an unlocked one its number.
    SetChild(*button, asset.hasLevelLock, asset.levelLockChildCount, !unlocked);
    SetChild(*button, asset.hasSeparateLevelNumber, asset.levelNumberChildCount, unlocked);
    if (auto* b = button->GetComponent<Button>()) b->interactable = unlocked;
    // Must follow the interactable change above, which it reads to recognise a locked button.
    TogglePlayedStatusScale(mode, i);
}

void LevelSelect::TogglePlayedStatusScale(LevelDetails& mode, int i) {
    LevelSelectSO& asset = *mode.levelSelectSO;
    if (!asset.useLevelStatus) return;
    Object* button = mode.buttons[static_cast<std::size_t>(i)].Get();
    if (!button) return;
    if (const auto* b = button->GetComponent<Button>(); b && !b->interactable)
        TogglePlayStatus(mode, i, false);
    asset.levelForm = GetWorld().Prefs().GetInt(asset.prefName, 0);
    // Levels beyond the progress keep their effect components as they are.
    if (i > asset.levelForm) return;
    // Only the level equal to the progress is current. At progress 3, levels 0 to 2 have their
    // effects switched off and count as complete, and level 3 has them on.
    const bool current = i == asset.levelForm;
    EnableOn<ButtonShine>(*button, current);
    EnableOn<Animator>(*button, current);
    EnableOn<ClipAnimation>(*button, current);
    TogglePlayStatus(mode, i, current);
}

void LevelSelect::TogglePlayStatus(LevelDetails& mode, int i, bool current) {
    const LevelSelectSO& asset = *mode.levelSelectSO;
    if (!asset.hasLevelComplete && !asset.hasCurrentLevel) return;
    Object* button = mode.buttons[static_cast<std::size_t>(i)].Get();
    if (!button) return;
    // Both marks are switched when either is in use.
    SetChild(*button, true, asset.currentLevelChildCount, current);
    SetChild(*button, true, asset.levelCompleteChildCount, !current);
}

void LevelSelect::SelectLevel(int _index) {
    // Replaces the level preselected by the build; a later rebuild preselects the highest unlocked
    // one again.
    if (SetupSO* setup = setupScriptable.Get())
        setup->sLevelIndex = _index;
    else
        Report("a level was picked before any list was built");
}

void LevelSelect::ScrollRectSound() {
    LevelDetails* mode = CurrentMode();
    ScrollView* list = mode ? mode->scrollRect.Get() : nullptr;
    if (!list) return;
    const float p = list->HorizontalNormalizedPosition();
    const float step = mode->levelSelectSO->scrollSoundDelay;
    // The position must move more than one step from that of the last sound. With a step of 0.1
    // and oldPos 0.5, 0.55 is silent and 0.65 ticks and becomes the new oldPos. A long jump gives
    // one tick per call.
    if (p > mode->oldPos + step || p < mode->oldPos - step) {
        mode->oldPos = p;
        if (SoundManager* sm = SoundManager::Instance(GetWorld())) sm->PlayScrollRectSound();
    }
}

void RegisterLevelSelectTypes() {
    RegisterType<ModeSelect>("ModeSelect").Op("OnModeSelect", &ModeSelect::OnModeSelect);
    // Holds data only, so it has no operations to register.
    RegisterType<LevelDetails>("LevelDetails");
    RegisterType<LevelSelect>("LevelSelect")
        .Op("SelectLevel", &LevelSelect::SelectLevel)
        .Op("ScrollRectSound", &LevelSelect::ScrollRectSound)
        .Op("ContentSetup", &LevelSelect::ContentSetup);
}

}  // namespace furrow
