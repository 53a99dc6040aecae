#pragma once
// A JSON data file of the assets other than a scene (the input bindings, the ad
// catalogue), read by the parser scene files go through, so it refuses the same
// things the same way: a syntax fault with its line and column, a number no double
// holds or nesting too deep with its JSON pointer, each naming the file. Its values
// are read as FieldValue views, which live no longer than the DataFile.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/result.h"
#include "engine/scene/field_value.h"

namespace engine {

class DataFile {
public:
    /// Parses `text`; `shownName` names it in errors.
    static Result<DataFile> Parse(const std::string& text, const std::string& shownName);
    /// Reads and parses `path` (an unreadable file is an error too).
    static Result<DataFile> Read(const std::filesystem::path& path, const std::string& shownName);

    DataFile(DataFile&&) noexcept;
    DataFile& operator=(DataFile&&) noexcept;
    ~DataFile();

    FieldValue Root() const;

private:
    struct Document;
    explicit DataFile(std::unique_ptr<Document> document);
    std::unique_ptr<Document> m_document;
};

}  // namespace engine
