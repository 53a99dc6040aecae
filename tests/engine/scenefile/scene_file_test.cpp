// Every kind of bad scene file is refused with its file and the JSON pointer of the
// bad value, and the running scene carries on.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/probe.h"
#include "engine/scenefile/asset_path.h"
#include "stage.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

/// A throw-away asset directory holding one scene, "Bad", and the fixture template.
class BadSceneDirectory {
public:
    // The caller's text goes into scenes/Bad.json exactly as given, so malformed JSON reaches the
    // reader unaltered. Good.json holds one object, Survivor, whose presence later shows that the
    // running scene was not touched.
    explicit BadSceneDirectory(const std::string& sceneText) : m_dir("fps-scene-test") {
        // copy_file does not create missing parent directories, so templates/ has to exist before
        // the crate is copied.
        fs::create_directories(Root() / "templates");
        Write("build.json", R"({"scenes": ["Good", "Bad"]})");
        Write("scenes/Good.json", R"({"objects": [{"name": "Survivor"}]})");
        Write("scenes/Bad.json", sceneText);
        fs::copy_file(fs::path(FPS_FIXTURE_DIR) / "templates/Crate.json", Root() / "templates/Crate.json");
    }
    const fs::path& Root() const { return m_dir.Path(); }

private:
    void Write(const std::string& name, const std::string& text) { m_dir.Write(name, text); }
    // Initialised before the constructor body runs, which Root() and Write() there rely on.
    test::TempDirectory m_dir;
};

// One table row: kind labels the trace, text becomes scenes/Bad.json, and expected is searched for
// inside the log, so it may be just part of a line. The members are bare pointers, so whatever
// they point at must outlive the table.
struct BadFile {
    const char* kind;
    const char* text;
    const char* expected;
};

/// A scene whose field holds arrays nested `depth` deep.
std::string NestedScene(int depth) {
    // The text stops right after the field name, then come the opening and closing brackets, and
    // the tail closes the component, its list, the object, its list and the root. NestedScene(2)
    // therefore ends in "others": [[]]}]}]}, which is well-formed, so depth is the only fault.
    return R"({"objects": [{"components": [{"type": "Probe", "others": )" + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + "}]}]}";
}
// 300 levels pass the limit of 256 named in the expected message. It is a named string defined
// above the table because kBadFiles keeps its c_str(): a temporary would leave that pointer
// dangling, and globals of one source file are initialised in order of definition.
const std::string kTooDeep = NestedScene(300);

const BadFile kBadFiles[] = {
    // Regression: a number no double holds threw out of the reader and aborted the game.
    {"number too large for a double", R"({"objects": [{"position": [0, 1e999, 0]}]})",
     "scenes/Bad.json: /objects/0/position/1: number overflow parsing '1e999'"},
    {"number too large for a float", R"({"objects": [{"components": [{"type": "Probe", "speed": 1e300}]}]})",
     "scenes/Bad.json: /objects/0/components/0/speed: number 1e+300 is too large"},
    {"whole number out of range", R"({"objects": [{"components": [{"type": "Probe", "count": 1e300}]}]})",
     "scenes/Bad.json: /objects/0/components/0/count: expected a whole number, found 1e+300"},
    {"nested too deep", kTooDeep.c_str(), "/0/0/0: nested deeper than 256 levels"},
    {"malformed JSON", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
     "scenes/Bad.json: malformed JSON at line 2, column 16"},
    {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
     "scenes/Bad.json: /objects/0/components/0/type: unknown component type 'Nope'"},
    {"unknown field", R"({"objects": [{"components": [{"type": "Probe", "sped": 1}]}]})",
     "scenes/Bad.json: /objects/0/components/0/sped: unknown field 'sped' of Probe"},
    {"wrong value type", R"({"objects": [{"components": [{"type": "Probe", "speed": "fast"}]}]})",
     "scenes/Bad.json: /objects/0/components/0/speed: expected a number, found string"},
    {"wrong element type", R"({"objects": [{"children": [{"position": [1, "x", 3]}]}]})",
     "scenes/Bad.json: /objects/0/children/0/position/1: expected a number"},
    {"unknown enumeration member", R"({"objects": [{"components": [{"type": "Probe", "mode": "Asleep"}]}]})",
     "scenes/Bad.json: /objects/0/components/0/mode: no member named \"Asleep\""},
    {"dangling reference", R"({"objects": [{"components": [{"type": "Probe", "others": ["/A", "ghost"]}]}]})",
     "scenes/Bad.json: /objects/0/components/0/others/0: dangling reference '/A'"},
    {"reference to a missing component", R"({"objects": [{"id": "x"}, {"components": [{"type": "Probe", "partner": "x"}]}]})",
     "scenes/Bad.json: /objects/1/components/0/partner: 'Object' has no Probe"},
    {"missing template", R"({"objects": [{"components": [{"type": "Probe", "crateTemplate": "templates/Gone.json"}]}]})",
     "scenes/Bad.json: /objects/0/components/0/crateTemplate: cannot load template 'templates/Gone.json'"},
    {"missing asset", R"({"objects": [{"components": [{"type": "Probe", "asset": "sounds/gone.wav"}]}]})",
     "scenes/Bad.json: /objects/0/components/0/asset: missing file 'sounds/gone.wav'"},
    {"asset outside the assets", R"({"objects": [{"components": [{"type": "Probe", "asset": "../build.json"}]}]})",
     "scenes/Bad.json: /objects/0/components/0/asset: path '../build.json' leaves the assets"},
    {"binding to an unknown operation",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onUse": [{"target": "a", "component": "Probe", "operation": "Fly"}]}]}]})",
     "scenes/Bad.json: /objects/0/components/0/onUse/0/operation: Probe has no operation 'Fly'"},
    {"unknown object key", R"({"objects": [{"nmae": "A"}]})", "scenes/Bad.json: /objects/0/nmae: unknown key of an object"},
    {"layer out of range", R"({"objects": [{"layer": 40}]})", "scenes/Bad.json: /objects/0/layer: a layer is 0 to 31"},
    {"no object list", R"({"things": []})", "scenes/Bad.json: /objects: expected an array of objects"},
    {"override of an object that is no template copy", R"({"objects": [{"overrides": []}]})",
     "scenes/Bad.json: /objects/0/overrides: overrides change a placed template's fields; the object has no template"},
    {"overrides not a list", R"({"objects": [{"template": "templates/Crate.json", "overrides": {"type": "Probe"}}]})",
     "scenes/Bad.json: /objects/0/overrides: expected an array of overrides"},
    {"override of an object the template lacks",
     R"({"objects": [{"template": "templates/Crate.json", "overrides": [{"object": "Lid/Hinge", "type": "Probe"}]}]})",
     "scenes/Bad.json: /objects/0/overrides/0/object: no object 'Lid/Hinge' in templates/Crate.json"},
    {"override path from the scene's root",
     R"({"objects": [{"template": "templates/Crate.json", "overrides": [{"object": "/Crate/Lid", "type": "Probe"}]}]})",
     "scenes/Bad.json: /objects/0/overrides/0/object: expected a path below the placed object"},
    {"override without a type", R"({"objects": [{"template": "templates/Crate.json", "overrides": [{"object": "Lid"}]}]})",
     "scenes/Bad.json: /objects/0/overrides/0/type: an override needs the type name of the component it changes"},
    {"override of a component the object lacks",
     R"({"objects": [{"template": "templates/Crate.json", "overrides": [{"object": "Lid", "type": "Listener"}]}]})",
     "scenes/Bad.json: /objects/0/overrides/0/type: 'Lid' has no Listener"},
    {"override of an unknown field",
     R"({"objects": [{"template": "templates/Crate.json", "overrides": [{"type": "Probe", "lable": "x"}]}]})",
     "scenes/Bad.json: /objects/0/overrides/0/lable: unknown field 'lable' of Probe"},
    {"override with a wrong value type",
     R"({"objects": [{"template": "templates/Crate.json", "overrides": [{"type": "Probe", "speed": "fast"}]}]})",
     "scenes/Bad.json: /objects/0/overrides/0/speed: expected a number, found string"},
    {"override referring to nothing in the scene",
     R"({"objects": [{"template": "templates/Crate.json", "overrides": [{"type": "Probe", "others": ["/Crate/Lid", "/Nowhere"]}]}]})",
     "scenes/Bad.json: /objects/0/overrides/0/others/1: dangling reference '/Nowhere'"},
    // The ids of a template file name its own objects only, never the scene's.
    {"override referring to an id inside the template",
     R"({"objects": [{"template": "templates/Crate.json", "overrides": [{"type": "Probe", "partner": "lidProbe"}]}]})",
     "scenes/Bad.json: /objects/0/overrides/0/partner: dangling reference 'lidProbe'"},
};

// Loads Good first and then asks for Bad, so each row checks two things: the log names the fault,
// and the scene that was already running stays active with its object.
TEST(SceneFileTest, EachKindOfBadFileIsRefusedNamingFileAndPointer) {
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.kind);
        // Directory and stage are new for each row, so a message logged for an earlier row cannot
        // satisfy a later one. The stage is declared second and thus destroyed first, while its
        // files still exist.
        BadSceneDirectory directory(bad.text);
        test::Stage stage(test::AssetsAt(directory.Root()));
        stage.Load("Good");
        engine::SceneManager::LoadScene("Bad");
        // Gives the requested load time to run and fail before the log is read.
        stage.Frames(2);
        // On failure the first log line is printed to show what was reported instead. The empty
        // check matters because indexing an empty list would be undefined.
        EXPECT_TRUE(stage.Log().Contains(bad.expected)) << (stage.Log().Lines().empty() ? std::string("no log line")
                                                                                        : stage.Log().Lines()[0].text);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Good");
        EXPECT_NE(engine::SceneObject::Find("Survivor"), nullptr);
    }
}

// Guards against scene data and build-list names reading files elsewhere on the machine.
TEST(SceneFileTest, AssetPathsAndSceneNamesStayInsideTheAssetsWithLinksFollowed) {
    // The scene itself is valid here; what is tested is paths and scene names.
    BadSceneDirectory directory(R"({"objects": []})");
    // A sibling whose full path begins with the root's own path: for a root /tmp/a it is
    // /tmp/a-outside. A containment check that merely compared leading characters would accept it.
    const fs::path outside = directory.Root().string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.json") << "{}";
    // Three links follow: a directory link leading out, a directory link that stays inside the
    // root, and a scene file that is itself a link leading out. Only paths through the second may
    // be accepted, so links as such are not forbidden.
    fs::create_symlink(outside, directory.Root() / "linked");
    fs::create_symlink(directory.Root() / "templates", directory.Root() / "alias");
    fs::create_symlink(outside / "secret.json", directory.Root() / "scenes/Escape.json");
    struct Case {
        const char* path;
        const char* problem;  // empty: accepted
    };
    // The expected texts tell two refusals apart: "leaves" for a path that climbs out by its own
    // parent steps, "leads outside" for one that gets out through a link. linked/missing.json does
    // not exist, yet it is refused for where it leads and not for being absent.
    const Case cases[] = {
        {"templates/Crate.json", ""},
        {"alias/Crate.json", ""},
        {"linked/secret.json", "path 'linked/secret.json' leads outside the assets"},
        {"linked/missing.json", "path 'linked/missing.json' leads outside the assets"},
        {"scenes/Escape.json", "path 'scenes/Escape.json' leads outside the assets"},
        {"../fps-outside/secret.json", "path '../fps-outside/secret.json' leaves the assets"},
        {"/etc/passwd", "path '/etc/passwd' must be relative to the assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(engine::CheckAssetPath(directory.Root(), c.path), c.problem);
    }

    // Built while build.json still lists Good and Bad. The loop below then rewrites the list and
    // has this engine's loader read it again.
    test::Stage stage(test::AssetsAt(directory.Root()));
    // A name is turned into scenes/<name>.json before it is checked. Escape thus hits the link
    // made above, and ../../outside becomes scenes/../../outside.json, one level above the root.
    for (const char* name : {"Escape", "../../outside"}) {
        SCOPED_TRACE(name);
        // The temporary stream replaces the old list and closes at the end of the statement, so
        // the text is on disk before it is read back.
        std::ofstream(directory.Root() / "build.json") << R"({"scenes": ["Good", ")" << name << R"("]})";
        const engine::Status read = stage.GetEngine().Loader().ReadBuildList();
        ASSERT_FALSE(read.Ok());
        // rfind with position 0 returns 0 only when the message starts with the given text. Only
        // the start is compared because the two names are refused with different endings.
        EXPECT_EQ(read.ErrorText().rfind(std::string("build.json: /scenes/1: scene '") + name + "': path 'scenes/", 0),
                  0u)
            << read.ErrorText();
    }
    // The directory lies beside the temporary root, not in it, so it is removed separately.
    fs::remove_all(outside);
}

// Checks the build list reader directly, without an engine: a fault is reported with the pointer
// of the entry that causes it.
TEST(SceneFileTest, BuildListFaultsAreRefusedByPointer) {
    struct Case {
        const char* list;
        const char* error;  // empty: accepted
    };
    // testScenes may be left out, but when present it shares one set of names with scenes. A name
    // in both lists is reported at its second place, /testScenes/0, and a repeat within scenes at
    // /scenes/1. The last row is refused although scenes/../x.json would resolve to a file
    // directly under the root: the parent step alone counts as leaving.
    const Case cases[] = {
        {R"({"scenes": ["Good"], "testScenes": ["Bad"]})", ""},
        {R"({"scenes": ["Good", "Bad"]})", ""},
        {R"({"scenes": ["Good"], "testScenes": "Bad"})", "build.json: /testScenes: expected an array of scene names"},
        {R"({"scenes": ["Good"], "testScenes": [3]})", "build.json: /testScenes/0: expected a scene name"},
        {R"({"scenes": ["Good", "Bad"], "testScenes": ["Good"]})", "build.json: /testScenes/0: scene 'Good' is listed twice"},
        {R"({"scenes": ["Good", "Good"]})", "build.json: /scenes/1: scene 'Good' is listed twice"},
        {R"({"scenes": ["Good"], "testScenes": ["../x"]})",
         "build.json: /testScenes/0: scene '../x': path 'scenes/../x.json' leaves the assets"},
    };
    // One directory serves all rows because only build.json differs, and each row overwrites it
    // whole.
    BadSceneDirectory directory(R"({"objects": []})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::ofstream(directory.Root() / "build.json") << c.list;
        const auto read = engine::ReadBuildList(directory.Root());
        // The error text is read only when the result converts to false; success is compared as an
        // empty string, matching the table.
        EXPECT_EQ(read ? "" : read.ErrorText(), c.error);
    }
}

// Places the same template twice, once with overrides and once without, so the second copy shows
// whether the overrides leaked into the template.
TEST(SceneFileTest, OverridesSetAPlacedTemplatesFieldsAndTheirReferencesResolveInTheScene) {
    test::TempDirectory directory("fps-scene-test");
    directory.Write("build.json", R"({"scenes": ["Yard"]})");
    std::ifstream crateFile(fs::path(FPS_FIXTURE_DIR) / "templates/Crate.json");
    directory.Write("templates/Crate.json", std::string(std::istreambuf_iterator<char>(crateFile), {}));
    // An override without an "object" key changes the root of the placed copy; "Lid" names an
    // object below it. References such as /Target and /Loud/Lid are paths from the scene's root,
    // so an override can reach both objects outside the copy and objects within it.
    directory.Write("scenes/Yard.json", R"({"objects": [
      {"name": "Target", "components": [{"type": "Probe", "label": "target"}]},
      {"name": "Loud", "template": "templates/Crate.json", "overrides": [
        {"type": "Probe", "label": "loud crate", "others": ["/Target", "/Loud/Lid"]},
        {"object": "Lid", "type": "Probe", "label": "loud lid", "enabled": false, "other": "/Target",
         "onUse": [{"target": "/Target", "component": "Probe", "operation": "Hit", "argument": 2}]}]},
      {"name": "Plain", "template": "templates/Crate.json"}
    ]})");
    test::Stage stage(test::AssetsAt(directory.Path()));
    stage.Load("Yard");

    engine::SceneObject& target = *engine::SceneObject::Find("Target");
    engine::SceneObject& loud = *engine::SceneObject::Find("Loud");
    engine::SceneObject& loudLid = *loud.FindChild("Lid");
    test::Probe& crate = *loud.GetComponent<test::Probe>();
    test::Probe& lid = *loudLid.GetComponent<test::Probe>();
    EXPECT_EQ(crate.label, "loud crate");
    // Stops the test here on a wrong size, because the next lines index both elements.
    ASSERT_EQ(crate.others.size(), 2u);
    EXPECT_EQ(crate.others[0].Get(), &target);
    EXPECT_EQ(crate.others[1].Get(), &loudLid);
    // What the template wires inside itself still points into this copy.
    EXPECT_EQ(crate.other.Get(), &loudLid);
    // partner refers to a component, so it is compared with the lid's Probe, whereas other refers
    // to the object itself.
    EXPECT_EQ(crate.partner.Get(), &lid);
    EXPECT_EQ(lid.label, "loud lid");
    EXPECT_FALSE(lid.Enabled());
    EXPECT_EQ(lid.other.Get(), &target);
    // Calls the binding made in the override: Hit on Target's Probe with argument 2, which must be
    // recorded exactly once. The lid's Probe is disabled by then, and the binding still works when
    // invoked directly.
    engine::Invoke(lid.onUse);
    EXPECT_EQ(target.GetComponent<test::Probe>()->hits, std::vector<float>{2.0f});

    // The template itself is unchanged: a later copy has its own values.
    engine::SceneObject& plain = *engine::SceneObject::Find("Plain");
    EXPECT_EQ(plain.GetComponent<test::Probe>()->label, "crate");
    EXPECT_EQ(plain.FindChild("Lid")->GetComponent<test::Probe>()->label, "lid");
    EXPECT_TRUE(plain.FindChild("Lid")->GetComponent<test::Probe>()->Enabled());
    // The inner reference leads to Plain's own Lid and not to Loud's, so references are resolved
    // anew for each copy.
    EXPECT_EQ(plain.GetComponent<test::Probe>()->other.Get(), plain.FindChild("Lid"));
}

TEST(SceneFileTest, EveryFaultOfAFileIsReportedNotOnlyTheFirst) {
    // Two independent faults in neighbouring components: an unknown type, then 1.5 where a whole
    // number is needed. The second is found only if reading goes on after the first.
    BadSceneDirectory directory(R"({"objects": [{"components": [{"type": "Nope"}, {"type": "Probe", "count": 1.5}]}]})");
    test::Stage stage(test::AssetsAt(directory.Root()));
    // The background form returns an operation that keeps the error text, so both faults can be
    // looked for in one string.
    auto operation = engine::SceneManager::LoadSceneInBackground("Bad");
    stage.Frames(3);
    EXPECT_TRUE(operation->Failed());
    // Each fault is searched for separately, so their order and the text between them may change.
    EXPECT_NE(operation->ErrorText().find("/objects/0/components/0/type"), std::string::npos);
    EXPECT_NE(operation->ErrorText().find("/objects/0/components/1/count: expected a whole number"), std::string::npos);
}

}  // namespace
