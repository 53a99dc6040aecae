#pragma once
// Reads scene and template files: JSON object trees whose components set their
// registered fields by name. Every fault is reported as "<file>: <JSON pointer>:
// <message>"; a file with any fault is refused as a whole, and nothing a file holds
// makes a reader throw.

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/scene/scene_object.h"
#include "engine/scenefile/asset_path.h"

namespace engine {

class TemplateCache;

/// Reads and parses `file` (a path relative to `assetDirectory`), refusing it as
/// SceneFileBuilder::Open does: the part of a load that touches nothing but the file, so
/// it may run on another thread.
Result<nlohmann::json> ReadSceneDocument(const std::filesystem::path& assetDirectory, const std::string& file);

/// Builds a file's objects a few at a time, so a background load can spread the
/// work over frames. Objects come out detached; no step has run.
class SceneFileBuilder {
public:
    /// Reads and parses `file` (a path relative to `assetDirectory`).
    static Result<std::unique_ptr<SceneFileBuilder>> Open(const std::filesystem::path& assetDirectory,
                                                          const std::string& file, TemplateCache& templates);
    /// Parses `text` as the contents of `file`; templates and assets it names are
    /// still looked up under `assetDirectory`.
    static Result<std::unique_ptr<SceneFileBuilder>> FromText(const std::filesystem::path& assetDirectory,
                                                              const std::string& file, const std::string& text,
                                                              TemplateCache& templates);
    /// Builds from what ReadSceneDocument gave for `file`: the same objects, and the same
    /// errors, as Open.
    static Result<std::unique_ptr<SceneFileBuilder>> FromDocument(const std::filesystem::path& assetDirectory,
                                                                  const std::string& file,
                                                                  Result<nlohmann::json> document,
                                                                  TemplateCache& templates);
    ~SceneFileBuilder();

    int TotalObjects() const;
    int BuiltObjects() const;
    /// Builds up to `budget` more objects; true once all are built.
    bool BuildSome(int budget);
    /// Resolves the references; the error lists every fault of the file.
    Status Finish();
    std::vector<std::unique_ptr<SceneObject>> TakeRoots();

private:
    class Impl;
    explicit SceneFileBuilder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

/// Reads a whole file at once.
Result<std::vector<std::unique_ptr<SceneObject>>> ReadObjectFile(const std::filesystem::path& assetDirectory,
                                                                 const std::string& file, TemplateCache& templates);
/// Builds a whole file at once from what ReadSceneDocument gave for it.
Result<std::vector<std::unique_ptr<SceneObject>>> ReadObjectFile(const std::filesystem::path& assetDirectory,
                                                                 const std::string& file,
                                                                 Result<nlohmann::json> document,
                                                                 TemplateCache& templates);

}  // namespace engine
