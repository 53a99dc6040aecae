// The per-type lists the frame walks keep hierarchy order through every change that
// moves objects in the tree, not only in the order things were made.

#include <gtest/gtest.h>

#include <functional>

#include "probe.h"
#include "stage.h"

using engine::SceneObject;
using test::Probe;
using Entries = std::vector<std::string>;

namespace {

class ComponentListTest : public ::testing::Test {
public:
    void SetUp() override { test::Journal().clear(); }

    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& object = stage.Create(name, parent);
        object.AddComponent<Probe>().label = name;
        return object;
    }

    // Labels of the probes in the order their per-frame steps ran in one frame.
    Entries FrameOrder() {
        test::Journal().clear();
        stage.Frames(1);
        Entries order;
        for (const std::string& entry : test::Journal())
            if (entry.ends_with(":Frame")) order.push_back(entry.substr(0, entry.size() - 6));
        return order;
    }

    // The same labels found by walking the tree: what the frame order must equal.
    static Entries TreeOrder() {
        Entries order;
        for (Probe* probe : SceneObject::FindAll<Probe>()) order.push_back(probe->label);
        return order;
    }

    test::Stage stage;
};

TEST_F(ComponentListTest, FrameOrderFollowsTheTreeAfterEachKindOfChange) {
    struct Case {
        const char* what;
        std::function<void(ComponentListTest&, SceneObject& a, SceneObject& b, SceneObject& c)> change;
    };
    using T = ComponentListTest;
    using O = SceneObject;
    const std::vector<Case> cases = {
        {"moved under an earlier object", [](T&, O& a, O&, O& c) { c.SetParent(&a); }},
        {"moved to the scene root", [](T&, O&, O& b, O&) { b.SetParent(nullptr); }},
        {"child added to an earlier object", [](T& t, O& a, O&, O&) { t.Make("a-child", &a); }},
        {"switched off and on",
         [](T&, O& a, O&, O&) {
             a.SetActive(false);
             a.SetActive(true);
         }},
        {"kept across loads", [](T&, O& a, O&, O&) { a.KeepAcrossLoads(); }},
        {"copied under an earlier object",
         [](T&, O& a, O&, O& c) {
             O& copy = engine::Instantiate(c, engine::Vec3(0.0f), engine::kQuatIdentity, &a);
             copy.GetComponent<Probe>()->label = "c-copy";
         }},
        {"three hundred children appended one by one",
         [](T& t, O& a, O&, O&) {
             for (int i = 0; i < 300; ++i) t.Make("a" + std::to_string(i), &a);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage.Load("Empty");
        SceneObject& a = Make("a");
        SceneObject& b = Make("b", &a);
        SceneObject& last = Make("c");
        stage.Frames(1);
        c.change(*this, a, b, last);
        stage.Frames(1);  // start steps of what was added
        const Entries order = FrameOrder();
        EXPECT_EQ(order, TreeOrder());
        EXPECT_GE(order.size(), 3u);
    }
}

TEST_F(ComponentListTest, AnObjectSwitchedOffLeavesTheFrameAndComesBackInItsPlace) {
    Make("a");
    SceneObject& b = Make("b");
    Make("c");
    stage.Frames(1);
    b.SetActive(false);
    EXPECT_EQ(FrameOrder(), (Entries{"a", "c"}));
    b.SetActive(true);
    EXPECT_EQ(FrameOrder(), (Entries{"a", "b", "c"}));
}

}  // namespace
