#pragma once
// Parsing the JSON files of the assets (scenes, templates, clips, meshes, the build
// list) into documents, with every fault of the text turned into an error that names
// the file: nothing the JSON library can refuse escapes as an exception.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/result.h"

namespace engine {

/// Documents nested deeper than this are refused: the readers walk them recursively.
constexpr int kMaxJsonDepth = 256;

/// Parses `text`. A syntax fault reads "<file>: malformed JSON at line L, column C:
/// <message>"; a value that cannot be held (a number too large for a double) or
/// nesting deeper than kMaxJsonDepth reads "<file>: <JSON pointer>: <message>".
Result<nlohmann::json> ParseJsonText(const std::string& text, const std::string& file);

/// Reads and parses `path`; `shownName` names it in errors.
Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, const std::string& shownName);

}  // namespace engine
