/*
 * Parses a JSON catalogue into a Catalogue and answers lookups on it. ReadCatalogue tests the
 * file's size, reads and parses it, and hands the root to ReadRoot, which walks down through the
 * Read functions for each section. They share one Checker: it copies a value into its field when
 * type and range fit, and otherwise records a fault and goes on, so one run can report several
 * faults. Fields whose key is absent keep the defaults of their struct. The half-filled catalogue
 * that faults leave behind never gets out, because ReadCatalogue returns it only when the Checker
 * holds none.
 */
#include "adnet/catalogue.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "engine/scene/data_file.h"

namespace adnet {
namespace {

using engine::FieldValue;

// Bounds that keep a damaged or hostile catalogue from costing memory or time.
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr size_t kMaxEntries = 256;
// Tighter than kMaxEntries and tested after it: 200 pictures pass Strings and are then refused by
// ReadCreative.
constexpr size_t kMaxFrames = 120;
constexpr double kMaxSeconds = 600.0;
constexpr double kMaxWeight = 1e6;

// Collects the faults of one file, each with the JSON pointer of the bad value.
class Checker {
public:
    explicit Checker(std::string file) : m_file(std::move(file)) {}

    // Only records; the caller carries on. An empty pointer means the root and is shown as "/",
    // while a deeper one reads like "/creatives/2/kind".
    void Fault(const std::string& pointer, const std::string& message) {
        m_faults.push_back(m_file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message);
    }
    bool Ok() const { return m_faults.empty(); }
    std::string Report() const {
        std::string text;
        for (const std::string& fault : m_faults) text += (text.empty() ? "" : "\n") + fault;
        return text;
    }

    // Keys are this reader's own names, none with a '~' or '/' to escape.
    static std::string At(const std::string& pointer, const char* key) { return pointer + "/" + key; }
    static std::string At(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

    // The optional member `key` of `object`, checked by `read` when present.
    template <typename Read>
    void Member(const FieldValue& object, const std::string& pointer, const char* key, Read read) {
        // An absent key is no fault here: read is not called and the field keeps its default.
        // Required keys are tested for by the callers.
        if (auto member = object.Member(key)) read(*member, At(pointer, key));
    }

    void String(const FieldValue& value, const std::string& pointer, std::string& out) {
        if (value.IsString()) out = value.AsString();
        else Fault(pointer, "expected a string");
    }
    void Bool(const FieldValue& value, const std::string& pointer, bool& out) {
        if (value.IsBool()) out = value.AsBool();
        else Fault(pointer, "expected true or false");
    }
    void Number(const FieldValue& value, const std::string& pointer, double low, double high, double& out) {
        // NAN takes the place of a value that is not a number, so the test below refuses wrong
        // types, infinities and out-of-range values with one message. Both bounds are included.
        const double number = value.IsNumber() ? value.AsNumber() : NAN;
        if (!std::isfinite(number) || number < low || number > high) {
            std::ostringstream message;
            message << "expected a number from " << low << " to " << high;
            Fault(pointer, message.str());
            return;
        }
        out = number;
    }
    void Number(const FieldValue& value, const std::string& pointer, double low, double high, float& out) {
        // Starts from the current value, so a refused number writes the same float back.
        double wide = out;
        Number(value, pointer, low, high, wide);
        out = static_cast<float>(wide);
    }
    void Strings(const FieldValue& value, const std::string& pointer, std::vector<std::string>& out) {
        if (!value.IsArray() || value.Size() > kMaxEntries) {
            Fault(pointer, "expected an array of at most " + std::to_string(kMaxEntries) + " strings");
            return;
        }
        for (size_t i = 0; i < value.Size(); ++i) {
            // The slot is added before the check, so an element that is not a string leaves an
            // empty one, and the indices of an out that started empty match those in the file.
            out.emplace_back();
            String(value[i], At(pointer, i), out.back());
        }
    }
    void Kind(const FieldValue& value, const std::string& pointer, CreativeKind& out) {
        const std::string name = value.IsString() ? value.AsString() : std::string();
        if (name == "banner") out = CreativeKind::Banner;
        else if (name == "interstitial") out = CreativeKind::Interstitial;
        else if (name == "video") out = CreativeKind::Video;
        else Fault(pointer, "expected \"banner\", \"interstitial\" or \"video\"");
    }
    // Each element of an array of objects, at most kMaxEntries of them.
    void Objects(const FieldValue& value, const std::string& pointer,
                 const std::function<void(const FieldValue&, const std::string&)>& read) {
        if (!value.IsArray() || value.Size() > kMaxEntries) {
            Fault(pointer, "expected an array of at most " + std::to_string(kMaxEntries) + " objects");
            return;
        }
        for (size_t i = 0; i < value.Size(); ++i) {
            if (value[i].IsObject()) read(value[i], At(pointer, i));
            else Fault(At(pointer, i), "expected an object");
        }
    }
    void RequiredId(const FieldValue& object, const std::string& pointer, std::string& out) {
        // A missing id gives one fault here. An id of the wrong type gives two: String refuses it,
        // and out, still empty, fails the test below as well.
        if (!object.Member("id")) Fault(pointer, "missing \"id\"");
        else Member(object, pointer, "id", [&](const FieldValue& v, const std::string& p) { String(v, p, out); });
        if (object.Member("id") && out.empty()) Fault(At(pointer, "id"), "an id cannot be empty");
    }

private:
    std::string m_file;
    std::vector<std::string> m_faults;
};

// An asset path as scene files take them: relative, no "..", a PNG picture.
bool SafePicturePath(const std::string& path) {
    const std::filesystem::path p(path);
    // The backslash is refused because only some platforms treat it as a separator: elsewhere
    // "..\x.png" would be a single part and pass the loop below.
    if (path.empty() || p.is_absolute() || path.find('\\') != std::string::npos) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    const std::string extension = p.extension().string();
    return extension == ".png" || extension == ".PNG";
}

bool WebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

// Fills creative in place. The id, the kind and at least one picture are required; the other keys
// fall back to the defaults in Creative.
void ReadCreative(Checker& check, const FieldValue& object, const std::string& at, Creative& creative) {
    check.RequiredId(object, at, creative.id);
    if (!object.Member("kind")) check.Fault(at, "missing \"kind\"");
    check.Member(object, at, "kind", [&](const FieldValue& v, const std::string& p) { check.Kind(v, p, creative.kind); });
    check.Member(object, at, "pictures", [&](const FieldValue& v, const std::string& p) {
        check.Strings(v, p, creative.pictures);
        if (creative.pictures.size() > kMaxFrames) check.Fault(p, "at most " + std::to_string(kMaxFrames) + " pictures");
        for (size_t i = 0; i < creative.pictures.size(); ++i)
            if (!SafePicturePath(creative.pictures[i]))
                check.Fault(Checker::At(p, i), "expected a .png path under the assets (relative, no '..')");
    });
    // Kept outside the Member call so that an absent key, an empty array and an array refused by
    // Strings all end up here.
    if (creative.pictures.empty()) check.Fault(at, "a creative needs at least one picture");
    check.Member(object, at, "frameRate", [&](const FieldValue& v, const std::string& p) { check.Number(v, p, 0.5, 60.0, creative.frameRate); });
    // The lower bound keeps duration above zero, which FullScreenAdView relies on when it divides
    // by it for the progress bar.
    check.Member(object, at, "duration", [&](const FieldValue& v, const std::string& p) { check.Number(v, p, 0.5, kMaxSeconds, creative.duration); });
    check.Member(object, at, "closeAfter", [&](const FieldValue& v, const std::string& p) { check.Number(v, p, 0.0, kMaxSeconds, creative.closeAfter); });
    check.Member(object, at, "headline", [&](const FieldValue& v, const std::string& p) { check.String(v, p, creative.headline); });
    // The address is tested only when the key is present: leaving url out is allowed and gives a
    // creative that opens nothing, but an empty string is a fault.
    check.Member(object, at, "url", [&](const FieldValue& v, const std::string& p) {
        check.String(v, p, creative.url);
        if (!WebAddress(creative.url)) check.Fault(p, "expected an http:// or https:// address");
    });
    check.Member(object, at, "weight", [&](const FieldValue& v, const std::string& p) { check.Number(v, p, 1e-6, kMaxWeight, creative.weight); });
}

void ReadTiming(Checker& check, const FieldValue& object, const std::string& at, double& latency, double& fillRate) {
    check.Member(object, at, "latency", [&](const FieldValue& v, const std::string& p) { check.Number(v, p, 0.0, kMaxSeconds, latency); });
    check.Member(object, at, "fillRate", [&](const FieldValue& v, const std::string& p) { check.Number(v, p, 0.0, 1.0, fillRate); });
}

void ReadPrimary(Checker& check, const FieldValue& object, const std::string& at, Catalogue& catalogue) {
    check.Member(object, at, "appIds", [&](const FieldValue& v, const std::string& p) { check.Strings(v, p, catalogue.appIds); });
    check.Member(object, at, "adUnits", [&](const FieldValue& v, const std::string& p) {
        check.Objects(v, p, [&](const FieldValue& unitJson, const std::string& u) {
            AdUnit unit;
            check.RequiredId(unitJson, u, unit.id);
            if (!unitJson.Member("format")) check.Fault(u, "missing \"format\"");
            check.Member(unitJson, u, "format", [&](const FieldValue& f, const std::string& fp) { check.Kind(f, fp, unit.format); });
            ReadTiming(check, unitJson, u, unit.latency, unit.fillRate);
            // Added even when it has faults, as ReadCatalogue then drops the whole catalogue.
            catalogue.adUnits.push_back(unit);
        });
    });
}

void ReadSecondary(Checker& check, const FieldValue& object, const std::string& at, Catalogue& catalogue) {
    check.Member(object, at, "gameIds", [&](const FieldValue& v, const std::string& p) { check.Strings(v, p, catalogue.gameIds); });
    check.Member(object, at, "placements", [&](const FieldValue& v, const std::string& p) {
        check.Objects(v, p, [&](const FieldValue& placementJson, const std::string& u) {
            Placement placement;
            check.RequiredId(placementJson, u, placement.id);
            check.Member(placementJson, u, "format", [&](const FieldValue& f, const std::string& fp) { check.Kind(f, fp, placement.format); });
            // Runs whether or not the key is present. An absent or unknown format leaves the
            // default Video, so this adds no fault of its own then.
            if (placement.format == CreativeKind::Banner) check.Fault(Checker::At(u, "format"), "placements show interstitials or videos");
            check.Member(placementJson, u, "default", [&](const FieldValue& f, const std::string& fp) { check.Bool(f, fp, placement.isDefault); });
            check.Member(placementJson, u, "rewarded", [&](const FieldValue& f, const std::string& fp) { check.Bool(f, fp, placement.rewarded); });
            check.Member(placementJson, u, "retryAfter", [&](const FieldValue& f, const std::string& fp) { check.Number(f, fp, 0.1, kMaxSeconds, placement.retryAfter); });
            ReadTiming(check, placementJson, u, placement.latency, placement.fillRate);
            catalogue.placements.push_back(placement);
        });
    });
}

// Each section is optional: an empty object is accepted and gives a catalogue with fillSeed 1 and
// empty lists.
void ReadRoot(Checker& check, const FieldValue& root, Catalogue& catalogue) {
    if (!root.IsObject()) {
        check.Fault("", "expected an object");
        return;
    }
    check.Member(root, "", "fillSeed", [&](const FieldValue& v, const std::string& p) {
        double seed = 1.0;
        // The upper bound is 2^32 - 1, which a double holds exactly, so the cast below is always
        // in range. It drops any fraction: 7.9 becomes 7.
        check.Number(v, p, 0.0, 4294967295.0, seed);
        catalogue.fillSeed = static_cast<uint64_t>(seed);
    });
    check.Member(root, "", "primary", [&](const FieldValue& v, const std::string& p) {
        if (v.IsObject()) ReadPrimary(check, v, p, catalogue);
        else check.Fault(p, "expected an object");
    });
    check.Member(root, "", "secondary", [&](const FieldValue& v, const std::string& p) {
        if (v.IsObject()) ReadSecondary(check, v, p, catalogue);
        else check.Fault(p, "expected an object");
    });
    check.Member(root, "", "creatives", [&](const FieldValue& v, const std::string& p) {
        check.Objects(v, p, [&](const FieldValue& creativeJson, const std::string& c) {
            catalogue.creatives.emplace_back();
            ReadCreative(check, creativeJson, c, catalogue.creatives.back());
        });
    });
}

}  // namespace

// Linear search in file order, so the first of two equal ids wins. The pointer refers into adUnits
// and holds only while that vector is alive and unchanged; the placement lookups below follow the
// same rule.
const AdUnit* Catalogue::FindAdUnit(const std::string& id) const {
    for (const AdUnit& unit : adUnits)
        if (unit.id == id) return &unit;
    return nullptr;
}

const Placement* Catalogue::FindPlacement(const std::string& id) const {
    for (const Placement& placement : placements)
        if (placement.id == id) return &placement;
    return nullptr;
}

// If several placements are marked default, the first in the file is used.
const Placement* Catalogue::DefaultPlacement() const {
    for (const Placement& placement : placements)
        if (placement.isDefault) return &placement;
    return nullptr;
}

bool Catalogue::HasAppId(const std::string& id) const {
    return std::find(appIds.begin(), appIds.end(), id) != appIds.end();
}

bool Catalogue::HasGameId(const std::string& id) const {
    return std::find(gameIds.begin(), gameIds.end(), id) != gameIds.end();
}

// Keeps the order of the file and gives an empty list when no creative has the kind. The pointers
// refer into creatives, so the catalogue must outlive the list.
std::vector<const Creative*> Catalogue::CreativesOf(CreativeKind kind) const {
    std::vector<const Creative*> found;
    for (const Creative& creative : creatives)
        if (creative.kind == kind) found.push_back(&creative);
    return found;
}

engine::Result<Catalogue> ReadCatalogue(const std::filesystem::path& file, const std::string& shownName) {
    std::error_code error;
    // The error_code overload turns a missing file into an error result instead of an exception.
    const auto size = std::filesystem::file_size(file, error);
    if (error) return engine::Error{shownName + ": cannot read the file (" + error.message() + ")"};
    // Tested before reading, so a file found too large is not loaded. Exactly 1048576 bytes still
    // passes.
    if (size > kMaxFileBytes) return engine::Error{shownName + ": larger than " + std::to_string(kMaxFileBytes) + " bytes"};
    std::ifstream stream(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // A stream that failed to open is neither good nor at its end, so it is refused here instead
    // of being parsed as empty text.
    if (!stream.good() && !stream.eof()) return engine::Error{shownName + ": cannot read the file"};

    auto document = engine::DataFile::Parse(text, shownName);
    if (!document) return engine::Error{document.ErrorText()};
    Checker check(shownName);
    Catalogue catalogue;
    ReadRoot(check, document->Root(), catalogue);
    if (!check.Ok()) return engine::Error{check.Report()};
    return catalogue;
}

}  // namespace adnet
