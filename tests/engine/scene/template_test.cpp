// Copies from templates: internal references remapped, outside ones kept, steps
// run during the copy.

#include <gtest/gtest.h>

#include "engine/probe.h"
#include "engine/scene/scene_tree.h"
#include "stage.h"
#include "temp_directory.h"

using engine::SceneObject;
using engine::Template;
using test::JournalOf;
using test::Probe;
using Entries = std::vector<std::string>;

namespace {

// Builds a template by hand with references of both kinds, to a part of the template and to an
// object outside it, then copies it. References inward must lead to the matching part of the copy,
// and the one outward must stay as it is.
TEST(TemplateTest, CopyRemapsInternalReferencesAndLeavesOutsideOnesAlone) {
    test::Stage stage;
    test::Journal().clear();
    SceneObject& outside = stage.Create("Outside");

    auto root = std::make_unique<SceneObject>("Turret");
    SceneObject& barrel = *new SceneObject("Barrel");
    // Ownership of the barrel passes to the root here. The reference stays usable because the
    // object itself does not move.
    engine::SceneTree::AttachChild(*root, std::unique_ptr<SceneObject>(&barrel));
    auto& barrelProbe = barrel.AddComponent<Probe>();
    barrelProbe.label = "barrel";
    auto& rootProbe = root->AddComponent<Probe>();
    rootProbe.label = "turret";
    rootProbe.other = &barrel;
    rootProbe.partner = &barrelProbe;
    // One list mixes an outside object with the template's own root, so each element has to be
    // decided separately.
    rootProbe.others = {&outside, root.get()};
    // Only the owning pointer moves, so rootProbe and barrel still refer to the template's own
    // parts and can be checked after the copy.
    Template turret(std::move(root));

    SceneObject& copy = engine::Instantiate(turret, {1, 2, 3}, engine::FromEuler({0, 90, 0}));
    EXPECT_EQ(copy.name, "Turret");
    EXPECT_EQ(copy.GetTransform().Position(), engine::Vec3(1, 2, 3));
    Probe& copied = *copy.GetComponent<Probe>();
    SceneObject* copiedBarrel = copy.FindChild("Barrel");
    ASSERT_NE(copiedBarrel, nullptr);
    EXPECT_NE(copiedBarrel, &barrel);
    EXPECT_EQ(copied.other.Get(), copiedBarrel);
    EXPECT_EQ(copied.partner.Get(), copiedBarrel->GetComponent<Probe>());
    EXPECT_EQ(copied.others[0].Get(), &outside);
    // The root counts as an internal object too, so a reference to it becomes one to the copy's
    // root.
    EXPECT_EQ(copied.others[1].Get(), &copy);
    // The template itself is untouched and had no steps.
    EXPECT_EQ(rootProbe.other.Get(), &barrel);
    // The entries carry the label set on the template, so the fields are copied before Create
    // runs.
    EXPECT_EQ(JournalOf("turret"), (Entries{"turret:Create", "turret:Activate"}));
    EXPECT_EQ(JournalOf("barrel"), (Entries{"barrel:Create", "barrel:Activate"}));
}

TEST(TemplateTest, InactivePartsOfACopyWaitForActivationAndTemplatesFromFilesAreLoadedOnce) {
    test::Stage stage;
    test::Journal().clear();
    auto first = stage.GetEngine().Templates().Load("templates/Crate.json");
    auto second = stage.GetEngine().Templates().Load("templates/Crate.json");
    ASSERT_TRUE(first.Ok()) << first.ErrorText();
    // The same pointer from both calls means the second one was answered from memory and did not
    // build another template.
    EXPECT_EQ(first.Value().get(), second.Value().get());

    SceneObject& parent = stage.Create("Shelf");
    SceneObject& crate = engine::Instantiate(*first.Value(), {0, 1, 0}, engine::kQuatIdentity, &parent);
    EXPECT_EQ(crate.Parent(), &parent);
    // The crate is live, so switching its lid off adds Disable to the Create and Activate it
    // already had, which makes 3 entries.
    crate.FindChild("Lid")->SetActive(false);
    // A live object can be copied like a template. The copied lid takes over the inactive state,
    // so it has no steps yet and the count stays at 3.
    SceneObject& hiddenCopy = engine::Instantiate(crate, {0, 0, 0}, engine::kQuatIdentity);
    EXPECT_EQ(JournalOf("lid").size(), 3u) << "Create, Activate, Disable of the first lid only";
    // The first activation brings the postponed Create together with Activate, which takes the
    // count from 3 to 5.
    hiddenCopy.FindChild("Lid")->SetActive(true);
    EXPECT_EQ(JournalOf("lid").size(), 5u);
}

// An ordinary scene file with several root objects serves as the faulty template. The error names
// the file and the place in it.
TEST(TemplateTest, TemplateFileWithMoreThanOneRootIsRefused) {
    test::Stage stage;
    auto loaded = stage.GetEngine().Templates().Load("scenes/Second.json");
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.ErrorText(), "scenes/Second.json: /objects: a template holds exactly one root object");
}

// Regression: the templates a scene file only placed stayed in memory for the whole run.
TEST(TemplateTest, TemplatesAScenePlacedAreForgottenOnceItSwitchesInAndOnesAComponentNamesStay) {
    test::TempDirectory directory("fps-template-test");
    directory.Write("build.json", R"({"scenes": ["Yard"]})");
    directory.Write("templates/Placed.json", R"({"objects": [{"name": "Placed"}]})");
    directory.Write("templates/Bolt.json", R"({"objects": [{"name": "Bolt"}]})");
    directory.Write("templates/Holder.json", R"({"objects": [
      {"name": "Holder", "components": [{"type": "Probe", "crateTemplate": "templates/Bolt.json"}]}]})");
    // Placed is only placed, Holder is placed and also named by the Keeper's component, and Bolt
    // is named only from inside Holder.
    directory.Write("scenes/Yard.json", R"({"objects": [
      {"template": "templates/Placed.json"}, {"template": "templates/Holder.json"},
      {"name": "Keeper", "components": [{"type": "Probe", "crateTemplate": "templates/Holder.json"}]}]})");
    test::Stage stage(test::AssetsAt(directory.Path()));
    stage.Load("Yard");
    // This is a reference to the store's own table, so the checks after DropUnheld see its current
    // state without asking again.
    const auto& loaded = stage.GetEngine().Templates().Loaded();
    EXPECT_EQ(loaded.count("templates/Placed.json"), 0u);
    EXPECT_EQ(loaded.count("templates/Holder.json"), 1u) << "named by Keeper";
    EXPECT_EQ(loaded.count("templates/Bolt.json"), 1u) << "named by the held template and by its copy";
    EXPECT_NE(SceneObject::Find("Placed"), nullptr) << "the copy stays";
    // A forgotten template can still be asked for; it is loaded again from its file.
    auto again = stage.GetEngine().Templates().Load("templates/Placed.json");
    ASSERT_TRUE(again.Ok()) << again.ErrorText();
    EXPECT_EQ(again.Value()->Root().name, "Placed");

    // Once nothing holds the holder any more, it goes, and so does what only it named
    // (listed before it, so found only on a second look).
    Destroy(*SceneObject::Find("Keeper"));
    // The placed Holder has to go as well as the Keeper, because its own component names Bolt and
    // would keep that template held.
    Destroy(*SceneObject::Find("Holder"));
    // The frame lets both destructions finish, so that their references are gone before unheld
    // templates are looked for.
    stage.Frames(1);
    stage.GetEngine().Templates().DropUnheld();
    EXPECT_EQ(loaded.count("templates/Holder.json"), 0u);
    EXPECT_EQ(loaded.count("templates/Bolt.json"), 0u);
}

}  // namespace
