// The type registry behind loading, copying and messages.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

class Plough : public Component {
public:
    int depth = 0;
    static void Register() { RegisterType<Plough>("Plough").Field("depth", &Plough::depth); }
};
class Harrow : public Component {};

TEST(TypeRegistry, RefusesANameOrATypeRegisteredTwice) {
    Log::SetEchoToStderr(false);
    RegisterOnce({&Plough::Register});
    LogCapture log;
    // Another type under a name in use, and the same type again: both refused, the first stays.
    RegisterType<Harrow>("Plough");
    RegisterType<Plough>("Plough2");
    EXPECT_EQ(log.Count("\"Plough\" refused: the name is registered already"), 1);
    EXPECT_EQ(log.Count("\"Plough2\" refused: the type is registered already, as \"Plough\""), 1);
    const TypeInfo* plough = TypeRegistry::Global().Find("Plough");
    ASSERT_NE(plough, nullptr);
    EXPECT_EQ(plough->type, std::type_index(typeid(Plough)));
    EXPECT_NE(plough->FindField("depth"), nullptr);
    EXPECT_EQ(TypeRegistry::Global().Find("Plough2"), nullptr);
    EXPECT_EQ(TypeRegistry::Global().Find(std::type_index(typeid(Harrow))), nullptr);
}

// Fields declared with the class: a base with a list of its own, and a nested record whose
// fields take numbers in the middle of its owner's.
class Implement : public Component {
public:
    FURROW_FIELDS(Implement);
    FURROW_FIELD(float, width) = 2.5f;
};
class Seeder : public Implement {
public:
    FURROW_FIELDS(Seeder);
    FURROW_FIELD(int, rows) = 6;
    struct Hopper {
        FURROW_FIELDS(Hopper);
        static constexpr bool kIsRecord = true;
        FURROW_FIELD(float, kilograms) = 40.0f;
    };
    FURROW_FIELD_AS(std::string, label_, "label") = "S1";
    FURROW_FIELD(Hopper, hopper);
    int sown_ = 0;  // run-time state, not in files
};
class PlainSeeder : public Seeder {};  // no list of its own: nothing of Seeder's twice

void RegisterSeeders() {
    RegisterType<Implement>("Implement");
    RegisterType<Seeder::Hopper>("Hopper");
    RegisterType<Seeder>("Seeder").Inherits<Implement>();
    RegisterType<PlainSeeder>("PlainSeeder").Inherits<Seeder>();
}

TEST(TypeRegistry, RegistersDeclaredFieldsInOrderAndRefusesAnUndeclaredOneInAScene) {
    Log::SetEchoToStderr(false);
    RegisterOnce({&RegisterSeeders});
    auto names = [](const char* type) {
        std::vector<std::string> out;
        for (const FieldInfo& f : TypeRegistry::Global().Find(type)->fields) out.push_back(f.name);
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names("Implement"), Names({"width"}));
    EXPECT_EQ(names("Hopper"), Names({"kilograms"}));
    EXPECT_EQ(names("Seeder"), Names({"width", "rows", "label", "hopper"}));
    EXPECT_EQ(names("PlainSeeder"), Names({"width", "rows", "label", "hopper"}));

    TempAssets dir;
    dir.Write("good.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "Seeder",
        "fields": {"width": 3, "label": "S2", "hopper": {"kilograms": 55}}}]}]})");
    // A member of the class that is not a field, then a field that does not exist at all.
    dir.Write("sown.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "Seeder",
        "fields": {"sown_": 4}}]}]})");
    dir.Write("typo.scene.json", R"({"objects": [{"name": "A", "components": [{"type": "Seeder",
        "fields": {"rws": 4}}]}]})");
    World world(dir.Get());
    ASSERT_TRUE(world.LoadSceneFileNow("good.scene.json")) << world.LastLoadError();
    const Seeder* seeder = world.FindObject("A")->GetComponent<Seeder>();
    ASSERT_NE(seeder, nullptr);
    EXPECT_EQ(seeder->width, 3.0f);
    EXPECT_EQ(seeder->rows, 6);
    EXPECT_EQ(seeder->label_, "S2");
    EXPECT_EQ(seeder->hopper.kilograms, 55.0f);
    for (const auto& [file, field] :
         {std::pair{"sown.scene.json", "sown_"}, std::pair{"typo.scene.json", "rws"}}) {
        EXPECT_FALSE(world.LoadSceneFileNow(file)) << file;
        EXPECT_NE(world.LastLoadError().find(std::string("component \"Seeder\" field \"") + field +
                                             "\": no such field on Seeder"),
                  std::string::npos)
            << world.LastLoadError();
    }
}

}  // namespace
}  // namespace furrow::test
