/*
 * Turns JSON text or a JSON file into a document owned by a DataFile, and hands out its root as a
 * FieldValue view. A failed parse is passed on as an error with the parser's text, so Parse and
 * Read build a DataFile only from a successful parse.
 */
#include "engine/scene/data_file.h"

#include "engine/scene/field_value_json.h"
#include "engine/scenefile/json_document.h"

namespace engine {

struct DataFile::Document {
    Json root;
};

DataFile::DataFile(std::unique_ptr<Document> document) : m_document(std::move(document)) {}
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;
// Defaulted here, where Document is complete, because unique_ptr needs the full type to delete it.
DataFile::~DataFile() = default;

Result<DataFile> DataFile::Parse(const std::string& text, const std::string& shownName) {
    Result<Json> parsed = ParseJsonText(text, shownName);
    if (!parsed) return Error{parsed.ErrorText()};
    return DataFile(std::make_unique<Document>(Document{std::move(parsed.Value())}));
}

Result<DataFile> DataFile::Read(const std::filesystem::path& path, const std::string& shownName) {
    Result<Json> parsed = ReadJsonFile(path, shownName);
    if (!parsed) return Error{parsed.ErrorText()};
    return DataFile(std::make_unique<Document>(Document{std::move(parsed.Value())}));
}

// The view points into m_document, so it must not outlive the document. Moving the DataFile keeps
// existing views valid, since the heap-allocated Document stays put.
FieldValue DataFile::Root() const { return FieldValueOf(m_document->root); }

}  // namespace engine
