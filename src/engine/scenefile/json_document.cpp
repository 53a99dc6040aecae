/*
 * Reads JSON text into a document through parser events rather than the library's own tree
 * builder, so that nesting can be limited and a refused value located. ReadJsonFile loads the
 * bytes and hands them to ParseJsonText, which runs a DocumentBuilder over them. The builder keeps
 * a stack of open containers, writes each value straight into the caller's root, and stops the
 * parser by returning false after recording an error.
 */
#include "engine/scenefile/json_document.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/scenefile/json_text.h"

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr int kNumberOverflow = 406;  // the library's id for a number no double holds

/// The library's message without its "[json.exception....] " prefix and, for syntax
/// errors, without the position it puts in front (reported as line and column).
std::string LibraryMessage(const Json::exception& e, bool syntax) {
    std::string what = e.what();
    if (syntax) {
        if (auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
    } else if (auto bracket = what.find("] "); bracket != std::string::npos) {
        what = what.substr(bracket + 2);
    }
    return what;
}

/// Builds the document from parser events, keeping track of where in it the parser
/// is, so a refused value is named by its JSON pointer.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    // Keeps references to all three arguments, so they must outlive the builder.
    DocumentBuilder(const std::string& text, const std::string& file, Json& root)
        : m_text(text), m_file(file), m_root(root) {}

    const std::string& Error() const { return m_error; }

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(value); }
    bool number_float(number_float_t value, const string_t&) override { return Put(value); }
    bool string(string_t& value) override { return Put(std::move(value)); }
    bool binary(binary_t& value) override { return Put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return Open(Json::object()); }
    // The key waits in the innermost level until its value arrives: Insert stores under it and
    // Pointer names the value by it.
    bool key(string_t& value) override {
        m_levels.back().key = std::move(value);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string&, const Json::exception& e) override {
        // An oversized number is well-formed JSON, so it is reported by its place in the document;
        // other faults are reported by line and column.
        if (e.id == kNumberOverflow) Refuse(LibraryMessage(e, false));
        else m_error = m_file + ": malformed JSON at " + JsonLineAndColumn(m_text, position) + ": " + LibraryMessage(e, true);
        return false;
    }

private:
    // An open container, innermost last. The pointers into the tree stay valid because only the
    // innermost container grows: an array may move its elements when it does, but by then those
    // elements are closed and no level points to them.
    struct Level {
        Json* container;
        std::string key;  // objects: the key of the value being read
    };

    /// The pointer of the value being read now.
    std::string Pointer() const {
        // For the value after 1 in [10, {"a": [1, ...]}], the outer array holds 2 elements and
        // gives index 1, the object gives "a", and the inner array holds 1 element and gives index
        // 1: "/1/a/1".
        std::string pointer;
        for (size_t i = 0; i < m_levels.size(); ++i) {
            const Level& level = m_levels[i];
            if (level.container->is_object()) {
                pointer += "/" + EscapePointerToken(level.key);
            } else {
                // Outer arrays already hold the element being filled; the innermost one not yet.
                const size_t size = level.container->size();
                pointer += "/" + std::to_string(i + 1 < m_levels.size() ? size - 1 : size);
            }
        }
        return pointer.empty() ? "/" : pointer;
    }

    void Refuse(const std::string& message) { m_error = m_file + ": " + Pointer() + ": " + message; }

    Json* Insert(Json&& value) {
        if (m_levels.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json& top = *m_levels.back().container;
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        // A repeated key finds the slot of the earlier value and overwrites it, so the last one
        // wins: {"a":1,"a":2} holds 2.
        Json& slot = top[m_levels.back().key];
        slot = std::move(value);
        return &slot;
    }

    bool Put(Json&& value) {
        Insert(std::move(value));
        return true;
    }

    bool Open(Json&& container) {
        // Checked before inserting, so Pointer still names the refused container. With 256
        // containers open, the 257th is refused.
        if (static_cast<int>(m_levels.size()) >= kMaxJsonDepth) {
            Refuse("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            return false;
        }
        // The level must point to the container in its final place in the tree, not to the
        // temporary passed in, so inserting comes first.
        Json* inserted = Insert(std::move(container));
        m_levels.push_back({inserted, {}});
        return true;
    }

    // The container already sits in its parent, so closing it only makes the parent the innermost
    // level again.
    bool Close() {
        m_levels.pop_back();
        return true;
    }

    const std::string& m_text;
    const std::string& m_file;
    Json& m_root;
    std::vector<Level> m_levels;
    std::string m_error;
};

}  // namespace

Result<Json> ParseJsonText(const std::string& text, const std::string& file) {
    Json root;
    DocumentBuilder builder(text, file, root);
    try {
        // The root is handed out only after a complete parse; after a failure it may be partly
        // filled and is dropped.
        if (Json::sax_parse(text, &builder)) return root;
    } catch (const std::exception& e) {
        return engine::Error{file + ": cannot read the JSON text: " + e.what()};
    }
    // Covers a parser that stops without a recorded message, so that the error text is not left
    // empty.
    if (builder.Error().empty()) return engine::Error{file + ": malformed JSON"};
    return engine::Error{builder.Error()};
}

Result<Json> ReadJsonFile(const std::filesystem::path& path, const std::string& shownName) {
    // Binary mode keeps the bytes as they are, with no line-end translation, so reported positions
    // match the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::Error{shownName + ": cannot open the file"};
    std::string text;
    try {
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    } catch (const std::exception& e) {
        return engine::Error{shownName + ": cannot read the file: " + e.what()};
    }
    if (in.bad()) return engine::Error{shownName + ": cannot read the file"};
    // An empty file arrives here as empty text and is reported as malformed JSON.
    return ParseJsonText(text, shownName);
}

}  // namespace engine
