// Data files: members reached by key and in key order, and every fault of the text
// refused as the scene reader refuses it, naming the file.

#include <gtest/gtest.h>

#include "engine/scene/data_file.h"

namespace {

using engine::DataFile;
using engine::FieldValue;

// The keys are written b before a, so the visit at the end can tell key order from the order of
// the text. Asking an array for a member gives an empty result, not a fault.
TEST(DataFile, MembersAreFoundByKeyAndVisitedInKeyOrder) {
    auto file = DataFile::Parse(R"({"b": {"list": [true, "two"]}, "a": 2})", "f.json");
    ASSERT_TRUE(file) << file.ErrorText();
    const FieldValue root = file->Root();
    const auto list = root.Member("b")->Member("list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Size(), 2u);
    EXPECT_EQ((*list)[1].AsString(), "two");
    EXPECT_FALSE(root.Member("missing"));
    EXPECT_FALSE(list->Member("b")) << "an array has no members";
    std::vector<std::string> keys;
    root.ForEachMember([&](const std::string& key, const FieldValue&) { keys.push_back(key); });
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    // The same vector is filled again without being cleared, so a size still at 2 means the array
    // visit called back for nothing.
    list->ForEachMember([&](const std::string& key, const FieldValue&) { keys.push_back(key); });
    EXPECT_EQ(keys.size(), 2u) << "an array has no members to visit";
}

// Faults inside a document are placed by a path: in {"a": [1, 1e999]} the number too large for a
// double is at /a/1. The 300 open brackets are also never closed, yet the depth fault is the one
// reported.
TEST(DataFile, FaultsNameTheFileAndWhere) {
    struct Case {
        const char* what;
        std::string text;
        const char* starts;
    } cases[] = {
        {"syntax", "{ \"a\": ", "f.json: malformed JSON at line 1, column"},
        {"number no double holds", R"({"a": [1, 1e999]})", "f.json: /a/1: "},
        {"nesting", std::string(300, '['), "f.json: /0/0/0/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = DataFile::Parse(c.text, "f.json");
        ASSERT_FALSE(file);
        // Searching backwards from position 0 can match only at the start, so the result is 0 for
        // a matching prefix and npos otherwise.
        EXPECT_EQ(file.ErrorText().rfind(c.starts, 0), 0u) << file.ErrorText();
    }
    auto missing = DataFile::Read("/nonexistent/f.json", "f.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.ErrorText(), "f.json: cannot open the file");
}

}  // namespace
