/*
 * Connects the animation package to the engine's registries. One function gives the enums and
 * components the names by which they and their operations are looked up; the other tells the
 * assets folder which reader turns JSON into a controller or a clip. Nothing is animated here.
 */
#include "platform/animation/Animation.h"

#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"

namespace furrow {

void RegisterAnimationTypes() {
    // The strings are the names registered for the values, so renaming one breaks data that uses
    // it, while a new enum value needs its own entry here.
    RegisterEnum<AnimatorUpdateMode>({{"Normal", AnimatorUpdateMode::Normal},
                                      {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    RegisterEnum<LoopType>({{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});
    RegisterEnum<Ease>({{"Linear", Ease::Linear},
                        {"InQuad", Ease::InQuad},
                        {"OutQuad", Ease::OutQuad},
                        {"InOutQuad", Ease::InOutQuad},
                        {"InCubic", Ease::InCubic},
                        {"OutCubic", Ease::OutCubic},
                        {"InOutCubic", Ease::InOutCubic},
                        {"InSine", Ease::InSine},
                        {"OutSine", Ease::OutSine},
                        {"InOutSine", Ease::InOutSine},
                        {"InBack", Ease::InBack},
                        {"OutBack", Ease::OutBack},
                        {"InOutBack", Ease::InOutBack},
                        {"OutBounce", Ease::OutBounce},
                        {"OutElastic", Ease::OutElastic}});
    RegisterEnum<TweenAnimationType>({{"PunchScale", TweenAnimationType::PunchScale},
                                      {"PunchPosition", TweenAnimationType::PunchPosition},
                                      {"PunchRotation", TweenAnimationType::PunchRotation},
                                      {"MoveBy", TweenAnimationType::MoveBy},
                                      {"RotateBy", TweenAnimationType::RotateBy},
                                      {"ScaleTo", TweenAnimationType::ScaleTo}});

    using PlayByName = void (Animator::*)(const std::string&);
    // The cast settles on the Play that takes a string, so the member pointer stays unambiguous
    // beside other overloads.
    RegisterType<Animator>("Animator")
        .Op("Play", static_cast<PlayByName>(&Animator::Play))
        .Op("Rebind", &Animator::Rebind);
    RegisterType<ClipAnimation>("ClipAnimation")
        .Op("Play", &ClipAnimation::Play)
        .Op("Stop", &ClipAnimation::Stop);
    RegisterType<TweenAnimation>("TweenAnimation")
        .Op("Play", &TweenAnimation::Play)
        .Op("Restart", &TweenAnimation::Restart)
        .Op("Stop", &TweenAnimation::Stop);
}

void RegisterAnimationLoaders(Assets& assets) {
    assets.RegisterJsonLoader<AnimatorController>(
        [](const Json& j, const LoadContext& ctx) { return ReadAnimatorController(j, ctx); });
    // A clip loaded from its own file has no name in its JSON, so it is named after the file.
    assets.RegisterJsonLoader<AnimationClip>(
        [](const Json& j, const LoadContext& ctx) { return ReadAnimationClip(j, ctx, ctx.file); });
}

}  // namespace furrow
