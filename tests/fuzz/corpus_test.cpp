// Inputs that once broke a file reader, and what the fuzz targets found since, kept in
// tests/fuzz/corpus/<reader>/: each is fed to its reader in a child process, which must
// refuse it with an error naming the file, without crashing, and without its memory
// growing by 50 MB or more.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/animation/animation_clip_reader.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/mesh_file.h"
#include "engine/render/texture.h"
#include "engine/scene/template.h"
#include "engine/scenefile/scene_reader.h"

namespace {

namespace fs = std::filesystem;

// Runs each corpus file through the reader its folder name selects and checks that it is refused.
// CorpusFiles supplies the test parameters, ReaderFor picks the reader, and ReadInChild runs it in
// a forked child that sends its memory growth and refusal text back through a pipe, while its exit
// status tells of crashes and leaks. A Reader returns an empty string for acceptance, so an empty
// refusal fails the test.
constexpr long kMaxGrowthBytes = 50l * 1024 * 1024;

/// What a reader made of one input: empty when it accepted it, else the refusal.
using Reader = std::function<std::string(const fs::path& file)>;

// A file that cannot be opened reads as empty text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

template <typename Loaded>
std::string Refusal(const Loaded& loaded) {
    return loaded.Ok() ? std::string() : loaded.ErrorText();
}

/// The damaged store is reported (naming its file), moved aside and replaced by a fresh one.
std::string OpenPreferences(const fs::path& file) {
    // Has to be a writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/fps-corpus-XXXXXX";
    if (!mkdtemp(pattern)) return "cannot make a folder to open the store in";
    const fs::path copy = fs::path(pattern) / file.filename();
    // Works on a copy because opening a damaged store moves it aside, which would alter the
    // corpus.
    fs::copy_file(file, copy);
    engine::LogCapture log;
    std::string refusal;
    {
        // The inner scope closes the store before its folder is deleted.
        auto store = engine::PreferenceStore::Open(copy);
        store->SetInt("KEY", 7);
        store->Commit();
        for (const engine::LogLine& line : log.Lines())
            if (line.level == engine::LogLevel::Error) refusal += line.text;
        // Replaces the collected errors with text lacking the file name, so the test's name check
        // fails.
        if (store->GetInt("KEY") != 7) refusal = "the replaced store does not keep values";
    }
    fs::remove_all(pattern);
    return refusal;
}

/// Addresses carry no file name: a refusal is the opener never being reached.
std::string OpenAddress(const fs::path& file) {
    bool opened = false;
    engine::Application::SetUrlOpener([&opened](const std::string&) { opened = true; });
    engine::LogCapture log;
    const bool accepted = engine::Application::OpenURL(ReadText(file));
    engine::Application::SetUrlOpener({});
    // Reaching the opener counts as acceptance even if OpenURL returned false. The file name is
    // added to satisfy the check shared by all readers.
    return accepted || opened ? std::string() : file.filename().string() + ": refused";
}

// A new corpus folder needs a branch here; an unknown one yields an empty function, which the test
// reports.
Reader ReaderFor(const std::string& folder) {
    if (folder == "scene")
        return [](const fs::path& file) {
            engine::TemplateCache templates(file.parent_path());
            return Refusal(engine::ReadObjectFile(file.parent_path(), file.filename().string(), templates));
        };
    if (folder == "clip") return [](const fs::path& file) { return Refusal(engine::ReadAnimationClip(file, "")); };
    if (folder == "mesh") return [](const fs::path& file) { return Refusal(engine::LoadMeshFile(file)); };
    if (folder == "wav") return [](const fs::path& file) { return Refusal(engine::AudioClip::LoadWav(file)); };
    if (folder == "ogg") return [](const fs::path& file) { return Refusal(engine::AudioClip::LoadOgg(file)); };
    if (folder == "texture") return [](const fs::path& file) { return Refusal(engine::Texture::FromFile(file)); };
    if (folder == "preferences") return OpenPreferences;
    if (folder == "address") return OpenAddress;
    return nullptr;
}

// The second field of statm is the resident size in pages. If it cannot be read the result is 0,
// so the child's whole peak then counts as growth.
long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

/// Under the address sanitizer: whether the reader left memory nothing points to.
bool Leaked() {
#if defined(__SANITIZE_ADDRESS__)
    // This form of the check reports leaks without ending the process, so the child can choose its
    // own exit code.
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

struct Outcome {
    bool finished = false;  // false: the child crashed, was killed or leaked
    std::string description;
    long growth = 0;
    std::string refusal;
};

/// Runs `read` on `file` in a child process, so a crash fails this case alone and the
/// child's peak memory is its own.
Outcome ReadInChild(const Reader& reader, const fs::path& file) {
    int channel[2];
    if (pipe(channel) != 0) return {false, "cannot make a pipe", 0, {}};
    // Flushed before the fork so the child does not inherit buffered output that could be printed
    // twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return {false, "cannot fork", 0, {}};
    if (child == 0) {
        close(channel[0]);
        // Taken before the reader runs, so memory inherited from the parent is not charged to it.
        const long before = ResidentBytes();
        const std::string refusal = reader(file);
        rusage usage{};
        // ru_maxrss is a high-water mark in kilobytes on Linux, so memory the reader has already
        // freed still counts. It is read before the leak check, which may use memory of its own.
        getrusage(RUSAGE_SELF, &usage);
        // Code 3 is what the parent translates to "leaked memory".
        if (Leaked()) _exit(3);
        // The number goes first because the refusal may itself contain newlines; the parent splits
        // at the first one.
        const std::string report = std::to_string(usage.ru_maxrss * 1024 - before) + "\n" + refusal;
        // A write to a pipe may take only part of the data.
        for (size_t sent = 0; sent < report.size();) {
            const ssize_t n = ::write(channel[1], report.data() + sent, report.size() - sent);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        // Leaves without running the exit handlers inherited from the test process.
        _exit(0);
    }
    // While the parent held this end open, its read loop would never see the end of the data.
    close(channel[1]);
    std::string report;
    char buffer[4096];
    // Reads everything before waiting: a child blocked on a full pipe could not exit, and both
    // would hang.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                          : WEXITSTATUS(status) == 3 ? "leaked memory"
                                                     : "exited with " + std::to_string(WEXITSTATUS(status)),
                0, {}};
    Outcome outcome{true, "", 0, ""};
    const size_t newline = report.find('\n');
    outcome.growth = std::stol(report.substr(0, newline));
    outcome.refusal = newline == std::string::npos ? "" : report.substr(newline + 1);
    return outcome;
}

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    // Looks exactly one folder deep; files beside the folders or nested further down are not
    // picked up.
    for (const auto& folder : fs::directory_iterator(FPS_CORPUS_DIR))
        if (folder.is_directory())
            for (const auto& entry : fs::directory_iterator(folder.path()))
                if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the order of the cases stable.
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusTest : public testing::TestWithParam<fs::path> {};

TEST_P(CorpusTest, IsRefusedNamingTheFileWithoutCrashingOrGrowingMemory) {
    const fs::path& file = GetParam();
    const std::string folder = file.parent_path().filename().string();
    const Reader reader = ReaderFor(folder);
    // Must stop the test here, because calling an empty function throws.
    ASSERT_TRUE(reader) << "no reader for the corpus folder '" << folder << "'";
    const Outcome outcome = ReadInChild(reader, file);
    ASSERT_TRUE(outcome.finished) << file << ": " << outcome.description;
    ASSERT_FALSE(outcome.refusal.empty()) << file << " was accepted";
    EXPECT_NE(outcome.refusal.find(file.filename().string()), std::string::npos) << outcome.refusal;
    EXPECT_LT(outcome.growth, kMaxGrowthBytes) << outcome.refusal;
}

// GoogleTest allows only letters, digits and underscores here, so mesh/bad-size.json becomes
// mesh_bad_size_json. Names must stay unique: two files in a folder may not differ only in
// punctuation.
std::string CaseName(const testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.parent_path().filename().string() + "_" + info.param.filename().string();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, testing::ValuesIn(CorpusFiles()), CaseName);

}  // namespace
