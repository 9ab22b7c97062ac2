// The type registry behind loading, copying and messages.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "support/Registration.h"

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

}  // namespace
}  // namespace furrow::test
