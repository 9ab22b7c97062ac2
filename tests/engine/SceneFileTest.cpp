/*
 * Checks how JSON scenes, prefabs and data assets become live objects, and what is left standing
 * when a load fails. Tests write small files into a temporary assets folder, hand that folder to a
 * World or load from it directly, and compare the result with the text they wrote. Holder supplies
 * the field kinds under test, while Probe supplies operations whose effect can be read back from a
 * journal. Asynchronous loads advance only as the test calls Step, so progress can be checked
 * frame by frame. The last test leaves files aside and covers tag search and transforms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "Probe.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

// A component with one field of each kind that scene files carry.
struct Spot {
    // Spot is used in two ways: written inline as an element of Holder's spots, and as a data
    // asset with a file of its own.
    static constexpr bool kIsRecord = true;
    std::string name;
    glm::vec3 at{0.0f};
    Asset<Spot> next;  // a data asset may name another
};

// One byte wide on purpose for the range cases below: 256 narrowed to a byte would be 0, which is
// Light, so the check has to come before the narrowing.
enum class Shade : std::uint8_t { Light = 0, Dark = 1 };
// Flags combine by bits: Both is 2 + 4 = 6. Bit 1 belongs to no flag, which is why the value 7
// must be refused.
enum class Locks : std::uint8_t { None = 0, X = 2, Y = 4, Both = 6 };

class Holder : public Component {
public:
    int count = 1;
    float speed = 0.5f;
    Ref<Object> target;
    // A file may give the id of an object here instead of a component's; "child" then resolves to
    // the Probe on that object.
    Ref<Probe> probe;
    std::vector<Spot> spots;
    CallbackList onDone;
    ObjectTemplate cellTemplate;
    std::vector<Ref<Object>> targets;
    Shade shade = Shade::Light;
    Locks locks = Locks::None;

    static void Register() {
        RegisterEnum<Shade>({{"Light", Shade::Light}, {"Dark", Shade::Dark}});
        // Both gets no name of its own, so the error text for a bad value lists None X Y.
        RegisterFlags<Locks>({{"None", Locks::None}, {"X", Locks::X}, {"Y", Locks::Y}});
        RegisterType<Spot>("Spot")
            .Field("name", &Spot::name)
            .Field("at", &Spot::at)
            .Field("next", &Spot::next);
        RegisterType<Holder>("Holder")
            .Field("count", &Holder::count)
            .Field("speed", &Holder::speed)
            .Field("target", &Holder::target)
            .Field("probe", &Holder::probe)
            .Field("spots", &Holder::spots)
            .Field("onDone", &Holder::onDone)
            .Field("cellTemplate", &Holder::cellTemplate)
            .Field("targets", &Holder::targets)
            .Field("shade", &Holder::shade)
            .Field("locks", &Holder::locks);
    }
};

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // SetUp runs before each test, but the type registry is global and refuses a type or name
        // it already has, hence the detour through RegisterOnce.
        RegisterOnce({&Probe::Register, &Holder::Register});
    }
    // A new fixture object is made for each test, so files written by one test are not in the
    // folder member of the next.
    TempAssets files;
};

TEST_F(SceneFileTest, LoadsObjectsFieldsReferencesAndPrefabs) {
    // The ids "p" and "root" are local to the prefab. The scene below uses the same prefab twice,
    // once placed as a child and once as Holder's template, so each copy must resolve them to its
    // own parts.
    files.Write("prefabs/cell.prefab.json", R"({"root": {
        "name": "Cell", "id": "root",
        "components": [{"type": "Probe", "id": "p", "fields": {"label": "cell"}},
                       {"type": "Holder", "fields": {"probe": "p", "target": "root"}}]}})");
    // The Holder names "child" before the file reaches that object, so references can be resolved
    // only once the objects exist. The three calls on onDone cover a single value, a list for a
    // two-argument operation, and a list that mixes text, number and object id.
    files.Write("main.scene.json", R"({"objects": [
        {"name": "Farm", "id": "farm", "tag": "Farm", "position": [1, 2, 3],
         "components": [{"type": "Holder", "id": "h", "fields": {
             "count": 4, "speed": 2, "target": "child", "probe": "child",
             "spots": [{"name": "a", "at": [0, 1, 0]}],
             "onDone": [{"target": "child", "op": "PingInt", "arg": 7},
                        {"target": "child", "op": "PingInt", "arg": [3, 4]},
                        {"target": "child", "op": "Tell", "arg": ["hay", 1.5, "farm"]}],
             "cellTemplate": "prefabs/cell.prefab.json"}}],
         "children": [
            {"name": "Child", "id": "child", "active": false,
             "components": [{"type": "Probe", "fields": {"label": "kid"}}]},
            {"prefab": "prefabs/cell.prefab.json", "name": "Placed",
             "overrides": [{"component": "Probe", "fields": {"label": "placed"}}]}]}]})");
    World world(files.Get());
    ASSERT_TRUE(world.LoadSceneFileNow("main.scene.json")) << world.LastLoadError();

    Object* farm = world.FindObject("Farm");
    ASSERT_NE(farm, nullptr);
    EXPECT_EQ(farm->Tag(), "Farm");
    EXPECT_EQ(farm->Position(), glm::vec3(1, 2, 3));
    auto* h = farm->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, 4);
    EXPECT_FLOAT_EQ(h->speed, 2.0f);
    // Child is inactive from the start, and the search by name still has to return it.
    Object* child = farm->Find("Child");
    EXPECT_EQ(h->target.Get(), child);
    EXPECT_EQ(h->probe.Get(), child->GetComponent<Probe>());
    ASSERT_EQ(h->spots.size(), 1u);
    EXPECT_EQ(h->spots[0].at, glm::vec3(0, 1, 0));
    EXPECT_FALSE(child->ActiveInHierarchy());

    Object* placed = farm->Find("Placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetComponent<Probe>()->label, "placed");
    EXPECT_EQ(placed->GetComponent<Holder>()->probe.Get(), placed->GetComponent<Probe>())
        << "ids inside a prefab are its own";

    // A call takes one value, or one for each argument of an operation that takes several.
    Journal journal;
    // Attached after the load, so the created and enabled calls of loading are not in the journal
    // and the string below holds the three callback calls alone.
    child->GetComponent<Probe>()->journal = &journal;
    h->onDone.Invoke();
    // The number of values picks between the two operations called PingInt: 7 goes to the one with
    // one argument, [3, 4] to the one with two. The id "farm" arrives as the object itself, whose
    // name is "Farm". Child being inactive does not stop the calls.
    EXPECT_EQ(journal.Joined(), "kid.ping7 kid.ping3+4 kid.tell hay 1.5 Farm");
    // The journal is declared after the world and so is destroyed before it. Clearing the pointer
    // keeps the probe from writing to a dead journal while the world is torn down.
    child->GetComponent<Probe>()->journal = nullptr;

    // A template copy remaps references inside the copy and keeps those that point outside.
    Object* copy = Instantiate(world, h->cellTemplate, farm);
    ASSERT_NE(copy, nullptr);
    // The prefab's target is its own root, so in the copy it must be the copy.
    EXPECT_EQ(copy->GetComponent<Holder>()->target.Get(), copy);
    Object* copy2 = world.Instantiate(*farm);
    auto* h2 = copy2->GetComponent<Holder>();
    // Copying a live object follows the same rule as a template: the original pointed at its own
    // Child, so the copy points at the Child below the copy.
    EXPECT_EQ(h2->target.Get(), copy2->Find("Child"));
    EXPECT_EQ(h2->onDone.Calls()[0].target.Get(), copy2->Find("Child")->GetComponent<Probe>());
    // Object references among callback arguments are remapped too. Argument 2 of the Tell call was
    // Farm, the root being copied, and so becomes copy2.
    EXPECT_EQ(std::get<Ref<Object>>(h2->onDone.Calls()[2].args[2]).Get(), copy2);
    EXPECT_EQ(h2->spots[0].name, "a");
}

TEST_F(SceneFileTest, BadFilesGiveOneClearErrorAndBuildNothing) {
    files.Write("data/setup.asset.json", R"({"type": "Spot", "fields": {"name": "x"}})");
    // Each case is a scene with one thing wrong and a piece of the error it must give. To add a
    // case, keep the rest of the scene valid, or another error may be reported first.
    struct Case {
        const char* name;
        const char* scene;  // null: no file at all
        const char* message;
    } cases[] = {
        {"unknown component type",
         R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "bad.scene.json: object \"A\": component \"Nope\": unknown component type"},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"cuont": 1}}]}]})",
         "object \"A\": component \"Holder\" field \"cuont\": no such field on Holder"},
        {"wrong value type",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Holder", "fields": {"count": "many"}}]}]}]})",
         "object \"A/B\": component \"Holder\" field \"count\": expected a whole number, got the "
         "text \"many\""},
        {"wrong type in a list",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"spots": [{"at": [1, 2]}]}}]}]})",
         "field \"spots[0].at\": expected an array of 3 numbers, got an array of 2"},
        {"dangling id",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"target": "ghost"}}]}]})",
         "field \"target\": no object or component has the id \"ghost\""},
        {"callback to a missing operation",
         R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Holder", "fields": {"onDone": [{"target": "a", "op": "Explode"}]}}]}]})",
         "field \"onDone[0]\": \"a\" has no operation \"Explode\""},
        {"missing file", nullptr, "bad.scene.json: no such file in the assets folder"},
        {"prefab outside the assets folder",
         R"({"objects": [{"prefab": "../../etc/passwd.prefab.json"}]})",
         "asset path leaves the assets folder"},
        {"absolute asset path", R"({"objects": [{"prefab": "/etc/x.prefab.json"}]})",
         "not absolute"},
        {"malformed JSON", "{\"objects\": [\n  {\"name\": \"A\",,}]}",
         "bad.scene.json: malformed JSON: parse error at line 2, column 16"},
        {"enum number out of range",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"shade": 7}}]}]})",
         "field \"shade\": expected one of Light Dark, got the number 7"},
        {"enum number that wraps a byte",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"shade": 256}}]}]})",
         "got the number 256"},
        {"flag bits no flag has",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"locks": 7}}]}]})",
         "field \"locks\": expected a sum of None X Y, got the number 7"},
        {"number too big for JSON", R"({"objects": [{"name": "A", "position": [1e99999, 0, 0]}]})",
         "bad.scene.json: malformed JSON: number overflow"},
        {"number too big for a float",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"speed": 1e39}}]}]})",
         "field \"speed\": expected a number, got the number 1e+39"},
        {"callback argument too big for an int",
         R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Probe"}, {"type": "Holder", "fields": {"onDone": [{"target": "a", "op": "PingInt", "arg": 4294967296}]}}]}]})",
         "operation \"PingInt\" takes"},
        {"callback with too few values",
         R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Probe"}, {"type": "Holder", "fields": {"onDone": [{"target": "a", "op": "Tell", "arg": ["hay", 1]}]}}]}]})",
         "field \"onDone[0].arg\": operation \"Tell\" takes 3 arguments: a text, a number, an "
         "object id, got an array of 2"},
        {"callback value of the wrong kind",
         R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Probe"}, {"type": "Holder", "fields": {"onDone": [{"target": "a", "op": "Tell", "arg": ["hay", "soon", "a"]}]}}]}]})",
         "field \"onDone[0].arg[1]\": operation \"Tell\" takes a number here, got the text "
         "\"soon\""},
        {"callback flag of the wrong type",
         R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Holder", "fields": {"onDone": [{"target": "a", "op": "PingInt", "dynamic": 1}]}}]}]})",
         "field \"onDone[0].dynamic\": expected true or false, got the number 1"},
        {"newline in a path cannot fake a log line",
         "{\"objects\": [{\"prefab\": \"x\\nfurrow: all is well.prefab.json\"}]}",
         "x\\nfurrow: all is well.prefab.json: no such file"},
        {"control character in a name", "{\"objects\": [{\"name\": \"A\\u001b[2J\", \"tag\": 5}]}",
         "object \"A\\x1b[2J\" field \"tag\": expected a text"},
        {"override path of the wrong type",
         R"({"objects": [{"prefab": "prefabs/p.prefab.json", "overrides": [{"path": 3, "component": "Probe", "fields": {}}]}]})",
         "field \"overrides[0].path\": expected a child path"},
        {"asset of the wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"cellTemplate": "data/setup.asset.json"}}]}]})",
         "no object or component has the id \"data/setup.asset.json\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder and a world of its own for each case, so nothing carries over from the case
        // before.
        TempAssets dir;
        // These two exist so that the cases naming them fail for the reason under test and not
        // because of a missing file.
        dir.Write("data/setup.asset.json", R"({"type": "Spot", "fields": {}})");
        dir.Write("prefabs/p.prefab.json", R"({"root": {"name": "P"}})");
        if (c.scene) dir.Write("bad.scene.json", c.scene);
        World world(dir.Get());
        RegisterOnce({&Probe::Register});
        // Stands for the running scene. A failed load must leave it alone, so the old scene may be
        // dropped only after the new one has been read and built without error.
        world.CreateObject("Before");
        EXPECT_FALSE(world.LoadSceneFileNow("bad.scene.json"));
        const std::string& e = world.LastLoadError();
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
        // Holds even for the case whose path contains a newline, since the message shows it
        // escaped.
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 0) << "one error, one line: " << e;
        EXPECT_NE(world.FindObject("Before"), nullptr) << "the old scene stays";
        EXPECT_EQ(world.FindObject("A"), nullptr) << "nothing half-built";
    }
}

TEST_F(SceneFileTest, DataAssetsAreLoadedOnceAndShared) {
    files.Write("data/spot.asset.json", R"({"type": "Spot", "fields": {"name": "home"}})");
    std::vector<std::string> errors;
    Asset<Spot> a = files.Get()->Load<Spot>("data/spot.asset.json", errors);
    Asset<Spot> b = files.Get()->Load<Spot>("data/spot.asset.json", errors);
    ASSERT_TRUE(a) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(a.Get(), b.Get());
    // Both handles lead to one instance, so a change made through one is seen by whoever else
    // holds the asset. Code that needs private values has to copy them out.
    a->name = "changed at run time";
    EXPECT_EQ(b->name, "changed at run time");
}

// The bytes of a file, as a loader that needs nothing else would make them.
struct Blob {
    std::string bytes;
    std::thread::id decodedOn;
};

// Files decoded ahead, side by side, are what their loads get: once each, errors included, and
// what no load asked for is forgotten.
TEST_F(SceneFileTest, FilesDecodedAheadAreWhatTheirLoadsGetOnceEach) {
    // Atomic because the decoding function runs on worker threads as well as on this one.
    std::atomic<int> decodes{0};
    Assets& assets = *files.Get();
    // One function serves both loaders, so a file decoded ahead and a file decoded on demand give
    // the same result. It touches no shared state but the counter.
    auto read = [&decodes](const Assets& a, const std::string& relative,
                           std::vector<std::string>& errors) -> std::shared_ptr<void> {
        // Counted before the path is resolved, so a failed attempt counts as well.
        ++decodes;
        std::string error;
        auto path = a.Resolve(relative, &error);
        if (!path) {
            // The error goes into the list given for this file, and null marks the failure. When
            // this happens on a worker, the message has to be kept until a Load asks for the file.
            errors.push_back(error);
            return nullptr;
        }
        std::ifstream in(*path);
        auto blob = std::make_shared<Blob>();
        // Stream buffer iterators copy the characters as they are; formatted reading would skip
        // the space in "a inside".
        blob->bytes.assign(std::istreambuf_iterator<char>(in), {});
        blob->decodedOn = std::this_thread::get_id();
        return blob;
    };
    // The ordinary loader is handed a mutable Assets and the parallel one a const one, so this
    // wrapper only adapts the signature.
    assets.RegisterLoader<Blob>([read](Assets& a, const std::string& r,
                                       std::vector<std::string>& e) { return read(a, r, e); });
    assets.RegisterParallelLoader<Blob>({".blob"}, read);
    for (const char* name : {"a", "b", "c"})
        files.Write(std::string("data/") + name + ".blob", std::string(name) + " inside");

    // Six names make four jobs: a.blob is listed twice, and x.txt has no parallel loader. The
    // missing gone.blob still counts, as its absence shows only when it is decoded.
    const std::size_t started = assets.Prefetch(
        {"data/a.blob", "data/b.blob", "data/gone.blob", "data/a.blob", "data/c.blob", "x.txt"});
    std::vector<std::string> errors;
    Asset<Blob> a = assets.Load<Blob>("data/a.blob", errors);
    Asset<Blob> gone = assets.Load<Blob>("data/gone.blob", errors);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, "a inside");
    EXPECT_FALSE(gone);
    // One error in all: the successful load of a.blob adds none, and the failure of gone.blob is
    // reported once.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("data/gone.blob: no such file"), std::string::npos) << errors[0];
    EXPECT_EQ(assets.Load<Blob>("data/a.blob", errors).Get(), a.Get()) << "loaded once";
    assets.DropPrefetched();
    // Read after the drop and before the load, so the difference is the work of that load alone. A
    // kept c.blob would leave it at 0.
    const int before = decodes;
    EXPECT_EQ(assets.Load<Blob>("data/c.blob", errors)->bytes, "c inside");
    EXPECT_EQ(decodes, before + 1) << "what no load took was forgotten";
    // The checks above hold with or without workers. The two below need files that were really
    // decoded ahead, so they come after the skip.
    if (started == 0) GTEST_SKIP() << "one processor: nothing is decoded ahead";
    EXPECT_EQ(started, 4u) << "each file once, and only what a parallel loader takes";
    EXPECT_NE(a->decodedOn, std::this_thread::get_id()) << "on a worker";
}

TEST_F(SceneFileTest, BuildListLoadsAsyncWithHeldBackActivation) {
    // A scene's place in this list is its build index: a is 0 and b is 1.
    files.Write("build.json", R"({"scenes": ["a.scene.json", "b.scene.json"]})");
    files.Write("a.scene.json", R"({"objects": [{"name": "InA"}]})");
    files.Write("b.scene.json", R"({"objects": [{"name": "InB"}]})");
    World world(files.Get());
    std::string error;
    world.SetBuildList(*files.Get()->ReadBuildList(&error));
    ASSERT_TRUE(world.LoadSceneNow(0));
    EXPECT_EQ(world.ActiveSceneBuildIndex(), 0);

    auto op = world.LoadSceneAsync(1);
    // While activation is held back, the load stops at 0.9 and does not count as done, however
    // many steps follow, and the current scene stays in place.
    op->SetAllowSceneActivation(false);
    for (int i = 0; i < 5; ++i) world.Step(0.1f);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_NE(world.FindObject("InA"), nullptr);
    op->SetAllowSceneActivation(true);
    // The change of scene is checked after a step, which is where a load that was let go gets to
    // finish.
    world.Step(0.1f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(world.FindObject("InA"), nullptr);
    EXPECT_NE(world.FindObject("InB"), nullptr);
    EXPECT_EQ(world.ActiveSceneBuildIndex(), 1);

    // The reloaded scene has an object of the same name, so a search by name could not tell old
    // from new. The reference can: it turns false once its own object is gone.
    Ref<Object> before(world.FindObject("InB"));
    world.ReloadActiveScene();
    world.Step(0.1f);
    EXPECT_FALSE(before);
    EXPECT_NE(world.FindObject("InB"), nullptr);

    // The list has two entries, so 7 names no scene. The failure shows in LastLoadError after the
    // step, and the current scene remains.
    world.LoadScene(7);
    world.Step(0.1f);
    EXPECT_NE(world.LastLoadError().find("build index 7"), std::string::npos);
    EXPECT_NE(world.FindObject("InB"), nullptr);
}

// A large scene loaded asynchronously is built a few hundred objects a frame while the current
// scene runs on, its progress climbing with the work, and what it activates is what an ordinary
// load builds: the same tree, references across it resolved. A damaged file fails at its end
// and leaves the current scene.
TEST_F(SceneFileTest, AnAsyncLoadBuildsAPieceEachFrameAndEndsAsAnOrdinaryLoadDoes) {
    std::string big = R"({"objects": [)";
    for (int r = 0; r < 3; ++r) {
        // The comma goes in front of each root but the first, as JSON allows none after the last
        // element.
        big += std::string(r ? "," : "") + R"({"name": "Root )" + std::to_string(r) +
               R"(", "id": "root)" + std::to_string(r) + R"(", "children": [)";
        // Each child brings a Leaf, so a root accounts for 1 + 300 * 2 = 601 objects, enough to
        // spread one root over several frames.
        for (int c = 0; c < 300; ++c)
            big += std::string(c ? "," : "") + R"({"name": "C)" + std::to_string(c) +
                   R"(", "children": [{"name": "Leaf"}]})";
        big += "]}";
    }
    // Pointer comes last and refers to the third root, so its reference reaches an object built in
    // an earlier frame than its own.
    big +=
        R"(, {"name": "Pointer", "components": [{"type": "Holder", "fields": {"target": "root2"}}]}]})";
    files.Write("build.json",
                R"({"scenes": ["a.scene.json", "big.scene.json", "bad.scene.json"]})");
    files.Write("a.scene.json", R"({"objects": [{"name": "InA"}]})");
    files.Write("big.scene.json", big);
    std::string bad = big;
    // The last "]}" in the text closes the list of objects, so the broken object lands at its very
    // end. The loader meets the unknown component only after the rest of the scene.
    bad.insert(bad.rfind("]}"), R"(, {"name": "Wrong", "components": [{"type": "Nobody"}]})");
    files.Write("bad.scene.json", bad);
    // Puts the path of each object, in the order the world visits them, and the name of the
    // Holder's target into one string, so a single comparison covers tree, order and reference.
    auto shape = [](World& world) {
        std::string out;
        world.ForEachObject([&](Object& o) { out += o.Path() + ";"; });
        const Holder* h = world.FindFirst<Holder>();
        return out + (h && h->target ? h->target->Name() : "unresolved");
    };
    // Loaded in one go, as the yardstick for the asynchronous load.
    World ordinary(files.Get());
    ASSERT_TRUE(ordinary.LoadSceneFileNow("big.scene.json"));

    World world(files.Get());
    std::string error;
    world.SetBuildList(*files.Get()->ReadBuildList(&error));
    ASSERT_TRUE(world.LoadSceneNow(0));
    auto op = world.LoadSceneAsync(1);
    op->SetAllowSceneActivation(false);
    std::vector<float> progress;
    // The bound of 20 keeps a load that stalls from hanging the test; the count of frames is then
    // checked below.
    for (int i = 0; i < 20 && op->Progress() < 0.9f; ++i) {
        world.Step(0.1f);
        progress.push_back(op->Progress());
        EXPECT_NE(world.FindObject("InA"), nullptr) << "the current scene runs on";
    }
    // 1801 objects and the file: ten frames of 200, the file's read in the first.
    EXPECT_EQ(progress.size(), 10u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Five of the ten frames are done here. A load that jumped close to 0.9 at once and then
    // waited would fail this.
    EXPECT_LT(progress[4], 0.6f);
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    op->SetAllowSceneActivation(true);
    world.Step(0.1f);
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(shape(world), shape(ordinary));
    EXPECT_NE(shape(world).find("Root 1/C299/Leaf;"), std::string::npos);
    // Equal shapes alone would also pass if both loads had left the reference unresolved, so the
    // text after the last semicolon, the target's name, is checked by itself.
    EXPECT_EQ(shape(world).substr(shape(world).rfind(';') + 1), "Root 2");

    auto failing = world.LoadSceneAsync(2);
    // A failed load must also end as done, or code waiting for it would wait forever; Error tells
    // the two outcomes apart.
    for (int i = 0; i < 20 && !failing->IsDone(); ++i) world.Step(0.1f);
    ASSERT_TRUE(failing->IsDone());
    EXPECT_NE(failing->Error().find("Nobody"), std::string::npos) << failing->Error();
    // The damaged file has a Pointer too, so it is the index that shows the scene has not changed.
    EXPECT_EQ(world.ActiveSceneBuildIndex(), 1);
    EXPECT_NE(world.FindObject("Pointer"), nullptr);
}

TEST_F(SceneFileTest, FindsTagsInHierarchyOrderAndTransformsKeepWorldPlacement) {
    World world(files.Get());
    Object* a = world.CreateObject("a");
    a->SetTag("Grid");
    Object* b = world.CreateObject("b", a);
    b->SetTag("Grid");
    Object* c = world.CreateObject("c");
    c->SetTag("Grid");
    Object* hidden = world.CreateObject("hidden", c);
    hidden->SetTag("Grid");
    hidden->SetActive(false);
    // Expected order is a parent, its children, then the next root, so b comes before c. The
    // inactive object is left out although it carries the tag.
    EXPECT_EQ(world.FindObjectsWithTag("Grid"), (std::vector<Object*>{a, b, c}));

    // Moved, turned and scaled, so that keeping c in place under this parent takes a new local
    // position, and merely carrying the old one over would show.
    a->SetPosition({10, 0, 0});
    a->SetEulerAngles({0, 90, 0});
    a->SetLocalScale({2, 2, 2});
    c->SetPosition({1, 2, 3});
    // With true the world position is kept across the change of parent. The comparisons allow a
    // small distance because the way through rotation and scale rounds.
    c->SetParent(a, true);
    EXPECT_NEAR(glm::distance(c->Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-4f);
    // b was there first, so c is appended at index 1. An index past the end gives null.
    EXPECT_EQ(a->Child(1), c);
    EXPECT_EQ(a->Child(5), nullptr);
    // Called without the second argument, the position in the world is kept as well.
    c->SetParent(nullptr);
    EXPECT_NEAR(glm::distance(c->Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(a->Forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f) << "yaw 90 faces +X";
    EXPECT_NEAR(a->EulerAngles().y, 90.0f, 1e-3f);
    c->SetPosition({0, 0, 0});
    c->LookAt({0, 5, 5});
    // The target (0, 5, 5) seen from the origin lies in direction (0, 1, 1), about (0, 0.707,
    // 0.707) once normalized.
    EXPECT_NEAR(glm::distance(c->Forward(), glm::normalize(glm::vec3(0, 1, 1))), 0.0f, 1e-5f);
    // Many orientations share one forward direction, differing in roll; this rules out those that
    // are upside down.
    EXPECT_GT(glm::dot(c->Up(), glm::vec3(0, 1, 0)), 0.0f);
}

}  // namespace
}  // namespace furrow::test
