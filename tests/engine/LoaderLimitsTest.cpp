// What a scene or prefab file can make the loader do: overrides that replace a prefab's lists,
// prefabs that fan out, trees that nest deep, assets that name each other.
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

// Holds the three shapes in which a field can refer to other objects: a list of references, a list
// of calls with targets, and a single reference. Files give them as ids, which the loader turns
// into pointers once the objects exist.
class Lister : public Component {
public:
    std::vector<Ref<Object>> targets;
    CallbackList onDone;
    Ref<Object> single;

    static void Register() {
        RegisterType<Lister>("Lister")
            .Field("targets", &Lister::targets)
            .Field("onDone", &Lister::onDone)
            .Field("single", &Lister::single);
    }
};

// The smallest asset that can refer to another of its own type, which is enough to build a chain
// or a loop.
struct Link {
    static constexpr bool kIsRecord = true;
    Asset<Link> next;
};

void RegisterLink() {
    RegisterType<Link>("Link").Field("next", &Link::next);
}

class LoaderLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // The files below name these types as strings, so registration has to come before the
        // first load.
        RegisterOnce({&Probe::Register, &Lister::Register, &RegisterLink});
    }
    TempAssets files;
};

// The prefab's own values queue reference fixes into its lists; an override that replaces the
// lists must not receive them (nor have them write into the freed storage).
TEST_F(LoaderLimitsTest, AnOverrideReplacesAPrefabsListsAndReferences) {
    // Ids such as "root", "p" and "a" belong to the prefab, and each instance must resolve them to
    // its own objects. Every list has more than one entry, so a fix meant for a later index would
    // land outside a shortened list.
    files.Write("prefabs/lister.prefab.json", R"({"root": {
        "name": "L", "id": "root",
        "components": [{"type": "Probe", "id": "p"},
                       {"type": "Lister", "fields": {
                           "targets": ["root", "a", "b"],
                           "onDone": [{"target": "p", "op": "PingInt", "arg": 1},
                                      {"target": "p", "op": "PingInt", "arg": 2}],
                           "single": "a"}}],
        "children": [{"name": "A", "id": "a"}, {"name": "B", "id": "b"}]}})");
    // Shorter replaces all three fields, Other two of them and Kept none. The call to "Nope" names
    // an operation the target lacks, and that one error must refuse the whole scene.
    files.Write("main.scene.json", R"({"objects": [
        {"name": "Here", "id": "here"},
        {"prefab": "prefabs/lister.prefab.json", "name": "Shorter",
         "overrides": [{"component": "Lister", "fields": {
             "targets": [null], "onDone": [], "single": null}}]},
        {"prefab": "prefabs/lister.prefab.json", "name": "Other",
         "overrides": [{"component": "Lister", "fields": {
             "targets": ["here"], "onDone": [{"target": "here", "op": "Nope"}]}}]},
        {"prefab": "prefabs/lister.prefab.json", "name": "Kept"}]})");
    World world(files.Get());
    const bool loaded = world.LoadSceneFileNow("main.scene.json");
    ASSERT_FALSE(loaded);
    EXPECT_NE(world.LastLoadError().find("\"here\" has no operation \"Nope\""), std::string::npos)
        << world.LastLoadError();

    // The same path is written again without the bad call and loaded into the same world, so the
    // refused load must leave nothing behind that spoils this one.
    files.Write("main.scene.json", R"({"objects": [
        {"name": "Here", "id": "here"},
        {"prefab": "prefabs/lister.prefab.json", "name": "Shorter",
         "overrides": [{"component": "Lister", "fields": {
             "targets": [null], "onDone": [], "single": null}}]},
        {"prefab": "prefabs/lister.prefab.json", "name": "Other",
         "overrides": [{"component": "Lister", "fields": {"targets": ["here"]}}]},
        {"prefab": "prefabs/lister.prefab.json", "name": "Kept"}]})");
    ASSERT_TRUE(world.LoadSceneFileNow("main.scene.json")) << world.LastLoadError();
    auto* shorter = world.FindObject("Shorter")->GetComponent<Lister>();
    // [null] is a list with one unset entry, so the size is 1, while the empty onDone list really
    // has no calls. The prefab's "root" would have gone to index 0, the entry checked next.
    ASSERT_EQ(shorter->targets.size(), 1u);
    EXPECT_FALSE(shorter->targets[0]) << "the override's null, not the prefab's first target";
    EXPECT_TRUE(shorter->onDone.Calls().empty());
    EXPECT_FALSE(shorter->single);

    // Only targets is overridden here. "here" resolves among the scene's ids, while the untouched
    // single and onDone still point at this instance's own child A and its own Probe.
    Object* other = world.FindObject("Other");
    ASSERT_EQ(other->GetComponent<Lister>()->targets.size(), 1u);
    EXPECT_EQ(other->GetComponent<Lister>()->targets[0].Get(), world.FindObject("Here"));
    EXPECT_EQ(other->GetComponent<Lister>()->single.Get(), other->Find("A"));
    ASSERT_EQ(other->GetComponent<Lister>()->onDone.Calls().size(), 2u);
    EXPECT_EQ(other->GetComponent<Lister>()->onDone.Calls()[1].target.Get(),
              other->GetComponent<Probe>());

    // With no override all three targets stay. "root" is the instance itself, even though the
    // scene renamed it from "L" to "Kept".
    Object* kept = world.FindObject("Kept");
    const auto& targets = kept->GetComponent<Lister>()->targets;
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].Get(), kept);
    EXPECT_EQ(targets[2].Get(), kept->Find("B"));
}

// Each failing file gives its error once and builds nothing; none of them may take long or
// run out of stack or memory.
TEST_F(LoaderLimitsTest, FilesThatWouldBuildWithoutBoundAreRefused) {
    // Wraps leaf in the given number of objects, each the sole child of the one before. nested(2,
    // "{}") gives two objects named N around an empty one. Each level costs two levels of JSON,
    // one object and one array.
    auto nested = [](int levels, const std::string& leaf) {
        std::string s;
        for (int i = 0; i < levels; ++i) s += R"({"name": "N", "children": [)";
        s += leaf;
        for (int i = 0; i < levels; ++i) s += "]}";
        return s;
    };
    // Each scene is meant to meet a different limit first. 20000 levels are about 40000 in JSON,
    // far past 512, so parsing stops it. 200 levels are 403 in JSON, which parses, and then exceed
    // the 128 allowed for objects. In the last case 100 levels in the scene and 60 in the prefab
    // are each within bounds and break the limit only when added up, so depth must be carried into
    // a prefab.
    struct Case {
        const char* name;
        std::string scene;
        const char* message;
    } cases[] = {
        {"a prefab holding three instances of itself",
         R"({"objects": [{"prefab": "prefabs/self.prefab.json"}]})",
         "prefabs/self.prefab.json: object \"S\" field \"prefab\": prefabs nest deeper than 16"},
        {"prefabs that fan out", R"({"objects": [{"prefab": "prefabs/fan1.prefab.json"}]})",
         "the load would build more than 100000 objects"},
        {"children nested past the stack", R"({"objects": [)" + nested(20000, "{}") + "]}",
         "bad.scene.json: arrays and objects nest deeper than 512 levels"},
        {"children nested past the object depth", R"({"objects": [)" + nested(200, "{}") + "]}",
         "objects nest deeper than 128 levels"},
        {"prefabs that nest deep between them",
         R"({"objects": [)" + nested(100, R"({"prefab": "prefabs/deep.prefab.json"})") + "]}",
         "prefabs/deep.prefab.json: object \"N/N/N"},
    };
    // Depth alone does not bound the work: three branches at each of 16 levels would be 3^16,
    // about 43 million. The first error has to end the whole load, which also keeps the message to
    // one line.
    files.Write("prefabs/self.prefab.json",
                R"({"root": {"name": "S", "children": [
                    {"prefab": "prefabs/self.prefab.json"}, {"prefab": "prefabs/self.prefab.json"},
                    {"prefab": "prefabs/self.prefab.json"}]}})");
    files.Write("prefabs/deep.prefab.json", R"({"root": )" + nested(60, "{}") + "}");
    // Twenty instances of the next level on each of four levels: 160,000 objects.
    for (int level = 1; level <= 4; ++level) {
        // Each file has just twenty children, and the chain is four prefabs deep, well under 16.
        // Neither nesting limit applies, so the running count of objects has to refuse it.
        std::string children;
        for (int i = 0; i < 20; ++i)
            children += std::string(i ? ", " : "") +
                        (level < 4 ? R"({"prefab": "prefabs/fan)" + std::to_string(level + 1) +
                                         R"(.prefab.json"})"
                                   : R"({"name": "Leaf"})");
        // Levels 1 to 3 point at the next file and level 4 holds plain leaves, which ends the
        // chain.
        files.Write("prefabs/fan" + std::to_string(level) + ".prefab.json",
                    R"({"root": {"name": "F", "children": [)" + children + "]}}");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.Write("bad.scene.json", c.scene);
        // A new world for each case, so an earlier error or object can't affect the next. The
        // asset folder is shared, and bad.scene.json is overwritten each time round.
        World world(files.Get());
        world.CreateObject("Before");
        EXPECT_FALSE(world.LoadSceneFileNow("bad.scene.json"));
        const std::string& e = world.LastLoadError();
        EXPECT_NE(e.find(c.message), std::string::npos) << e.substr(0, 400);
        // Errors are separated by newlines, so none at all means a single error.
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 0) << "said once: " << e.substr(0, 400);
        // A refused load must leave the objects already in the world alone.
        EXPECT_NE(world.FindObject("Before"), nullptr);
    }
    // The same caps hold for a prefab instantiated at run time.
    std::vector<std::string> errors;
    // Reading the prefab succeeds because its nested instances are not expanded until it is
    // instantiated. The limit is met there, where the caller gets null and the reason goes to the
    // log instead of the error list.
    Prefab self = files.Get()->LoadPrefab("prefabs/self.prefab.json", errors);
    ASSERT_TRUE(self);
    World world(files.Get());
    LogCapture log;
    EXPECT_EQ(Instantiate(world, self), nullptr);
    EXPECT_TRUE(log.Contains("prefabs nest deeper than 16"));
}

// One long bad name used by every object: the message the load gives is bounded in lines and in
// length (a 400 KB file once made 675 MB of messages).
TEST_F(LoaderLimitsTest, OneBadNameRepeatedGivesABoundedMessage) {
    // Unclipped, 300 errors with this name would take 1.5 MB. The bound checked below is 80,000
    // bytes.
    const std::string type(5000, 'T');
    std::string scene = R"({"objects": [)";
    for (int i = 0; i < 300; ++i)
        scene += std::string(i ? "," : "") + R"({"name": "O", "components": [{"type": ")" + type +
                 R"("}]})";
    scene += "]}";
    files.Write("long.scene.json", scene);
    World world(files.Get());
    EXPECT_FALSE(world.LoadSceneFileNow("long.scene.json"));
    const std::string& e = world.LastLoadError();
    // 200 newlines separate 201 lines: the first 200 errors and a closing note that the rest are
    // left out.
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 200);
    EXPECT_LT(e.size(), 200u * 400);
    EXPECT_NE(e.find("long.scene.json: object \"O\": component \"TTTT"), std::string::npos);
    // A clipped name still reports its full length, so the reader can tell that it was cut.
    EXPECT_NE(e.find("...\" (5000 bytes): unknown component type"), std::string::npos);
    EXPECT_NE(e.find("long.scene.json: more than 200 errors; the rest are not listed"),
              std::string::npos);
}

// An asset that failed gives its errors again to each object that names it without being read
// again (2000 objects naming one 400 KB bad material read it 2000 times); a cleared cache
// reads it afresh.
TEST_F(LoaderLimitsTest, AnAssetThatFailedIsNotReadAgainForEachUse) {
    // A number is not a valid reference to another asset, so the file parses as JSON but fails as
    // a Link.
    files.Write("data/bad.asset.json", R"({"type": "Link", "fields": {"next": 5}})");
    std::vector<std::string> first, again, afresh;
    EXPECT_FALSE(files.Get()->Load<Link>("data/bad.asset.json", first));
    ASSERT_FALSE(first.empty());
    // With the file gone, another read could only report it missing. Getting the first errors back
    // word for word proves that the failure itself was remembered.
    std::filesystem::remove(files.Get()->Root() / "data/bad.asset.json");
    EXPECT_FALSE(files.Get()->Load<Link>("data/bad.asset.json", again));
    EXPECT_EQ(again, first);
    // Clearing the cache must forget failures too. The next load goes to the disk and now gives
    // one different error, that there is no such file.
    files.Get()->ClearCache();
    EXPECT_FALSE(files.Get()->Load<Link>("data/bad.asset.json", afresh));
    ASSERT_EQ(afresh.size(), 1u);
    EXPECT_NE(afresh[0].find("no such file"), std::string::npos) << afresh[0];
}

TEST_F(LoaderLimitsTest, AssetsThatNameEachOtherAreRefused) {
    // Loading a needs b, which needs a again while a is still unfinished. Without a check for
    // assets in progress this would recurse until the stack ran out.
    files.Write("data/a.asset.json",
                R"({"type": "Link", "fields": {"next": "data/b.asset.json"}})");
    files.Write("data/b.asset.json",
                R"({"type": "Link", "fields": {"next": "data/a.asset.json"}})");
    files.Write("data/c.asset.json", R"({"type": "Link", "fields": {"next": null}})");
    std::vector<std::string> errors;
    EXPECT_FALSE(files.Get()->Load<Link>("data/a.asset.json", errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("data/a.asset.json: assets refer to each other in a loop"),
              std::string::npos)
        << errors[0];
    // Load adds to the list it is given, so it is emptied first. c then loads from the same
    // folder, which shows that the refused loop does not block other assets.
    errors.clear();
    EXPECT_TRUE(files.Get()->Load<Link>("data/c.asset.json", errors));
    EXPECT_TRUE(errors.empty());
}

// A bad entry is reported with its index and path, while a fault in the file as a whole is
// reported against build.json alone. Each case rewrites the file, so ReadBuildList has to read it
// anew on each call.
TEST_F(LoaderLimitsTest, TheBuildListNamesItselfInEveryError) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"scenes": [""]})", "build.json: scenes[0]: : empty asset path"},
        {R"({"scenes": ["a.scene.json", "gone.scene.json"]})",
         "build.json: scenes[1]: gone.scene.json: no such file in the assets folder"},
        {R"({"scenes": ["../x.scene.json"]})", "build.json: scenes[0]: ../x.scene.json: asset"},
        {R"({"scenes": [], "extra": 1})", "build.json: unknown key \"extra\""},
        {R"({"scenes": [1e99999]})", "build.json: malformed JSON: number overflow"},
    };
    // Makes the first entry of the second case valid, so the error has to name scenes[1] and not
    // simply the first entry.
    files.Write("a.scene.json", R"({"objects": []})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        files.Write("build.json", c.text);
        std::string error;
        EXPECT_FALSE(files.Get()->ReadBuildList(&error));
        // rfind with position 0 can match only at the start, so this tests that the error begins
        // with the message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace furrow::test
