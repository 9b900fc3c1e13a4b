#include "ui/FontMatches.h"

#include <QByteArray>

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using MatchFn = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);
using SubstituteFn = FcBool (*)(FcConfig*, FcPattern*, FcMatchKind);

// The definitions below stand in for fontconfig's in this process; the library's own are the
// next ones of those names.
MatchFn fontconfigMatch()
{
    static const auto next = reinterpret_cast<MatchFn>(dlsym(RTLD_NEXT, "FcFontMatch"));
    return next;
}

SubstituteFn fontconfigSubstitute()
{
    static const auto next = reinterpret_cast<SubstituteFn>(dlsym(RTLD_NEXT, "FcConfigSubstitute"));
    return next;
}

// What an answer depends on besides the request: the configuration, its installed faces and the
// application's own (Qt adds those to the configuration's application set).
struct Generation {
    FcConfig* config = nullptr;
    FcFontSet* system = nullptr;
    FcFontSet* application = nullptr;
    int applicationFaces = 0;
    bool operator==(const Generation&) const = default;
};

Generation generationOf(FcConfig* config)
{
    Generation g;
    g.config = config ? config : FcConfigGetCurrent();
    g.system = FcConfigGetFonts(g.config, FcSetSystem);
    g.application = FcConfigGetFonts(g.config, FcSetApplication);
    g.applicationFaces = g.application ? g.application->nfont : 0;
    return g;
}

// The same values and the same binding of each: what the configuration's rules and the
// matching look at. (FcPatternEqual compares the values only.)
bool identical(const FcPattern* a, const FcPattern* b)
{
    if (!FcPatternEqual(a, b)) return false;
    FcPatternIter ia;
    FcPatternIterStart(a, &ia);
    if (!FcPatternIterIsValid(a, &ia)) return true;
    do {
        FcPatternIter ib;
        if (!FcPatternFindIter(b, &ib, FcPatternIterGetObject(a, &ia))) return false;
        const int n = FcPatternIterValueCount(a, &ia);
        if (n != FcPatternIterValueCount(b, &ib)) return false;
        for (int i = 0; i < n; ++i) {
            FcValue va, vb;
            FcValueBinding ba, bb;
            if (FcPatternIterGetValue(a, &ia, i, &va, &ba) != FcResultMatch || FcPatternIterGetValue(b, &ib, i, &vb, &bb) != FcResultMatch
                || ba != bb || !FcValueEqual(va, vb))
                return false;
        }
    } while (FcPatternIterNext(a, &ia));
    return true;
}

// Only values bound strongly or weakly can be written back as they are.
bool rewritable(const FcPattern* p)
{
    FcPatternIter it;
    FcPatternIterStart(p, &it);
    if (!FcPatternIterIsValid(p, &it)) return true;
    do {
        for (int i = 0, n = FcPatternIterValueCount(p, &it); i < n; ++i) {
            FcValue v;
            FcValueBinding b;
            if (FcPatternIterGetValue(p, &it, i, &v, &b) != FcResultMatch || b == FcValueBindingSame) return false;
        }
    } while (FcPatternIterNext(p, &it));
    return true;
}

std::vector<std::string> objectsOf(const FcPattern* p)
{
    std::vector<std::string> objects;
    FcPatternIter it;
    FcPatternIterStart(p, &it);
    if (FcPatternIterIsValid(p, &it)) do
            objects.emplace_back(FcPatternIterGetObject(p, &it));
        while (FcPatternIterNext(p, &it));
    return objects;
}

// Makes `p` hold what `from` holds, bindings and order of values included.
void assign(FcPattern* p, const FcPattern* from)
{
    for (const std::string& object : objectsOf(p)) FcPatternDel(p, object.c_str());
    FcPatternIter it;
    FcPatternIterStart(from, &it);
    if (!FcPatternIterIsValid(from, &it)) return;
    do {
        const char* object = FcPatternIterGetObject(from, &it);
        for (int i = 0, n = FcPatternIterValueCount(from, &it); i < n; ++i) {
            FcValue v;
            FcValueBinding b;
            if (FcPatternIterGetValue(from, &it, i, &v, &b) != FcResultMatch) continue;
            if (b == FcValueBindingWeak)
                FcPatternAddWeak(p, object, v, FcTrue);
            else
                FcPatternAdd(p, object, v, FcTrue);
        }
    } while (FcPatternIterNext(from, &it));
}

// A request and fontconfig's answer to it: for a match, the matched face; for a substitution,
// the request as the configuration's rules leave it.
struct Kept {
    FcPattern* request;
    FcChar32 hash;
    Generation generation;
    FcPattern* answer;
    FcResult result;
    // For a substitution: the hash of the match request it leads to (its answer with fontconfig's
    // defaults added), kept beside it.
    FcChar32 next = 0;
};

class Table {
public:
    // The kept entry for `request`, taken out of the table, if any.
    bool take(FcConfig* config, const FcPattern* request, Kept& out) { return take(config, request, FcPatternHash(request), identical, out); }
    // The same, for a request whose bindings are known to be those of the kept one: its values
    // alone are compared.
    bool takeSameBindings(FcConfig* config, const FcPattern* request, FcChar32 hash, Kept& out)
    {
        return take(config, request, hash, [](const FcPattern* a, const FcPattern* b) -> bool { return FcPatternEqual(a, b); }, out);
    }
    bool take(FcConfig* config, const FcPattern* request, FcChar32 hash, bool (*same)(const FcPattern*, const FcPattern*), Kept& out)
    {
        if (count_.load(std::memory_order_acquire) == 0) return false;
        const Generation now = generationOf(config);
        std::lock_guard hold(lock_);
        bool found = false;
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->generation != now) {
                destroy(*it);
                it = entries_.erase(it);
            } else if (!found && it->hash == hash && same(it->request, request)) {
                out = *it;
                found = true;
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        count_.store(int(entries_.size()), std::memory_order_release);
        return found;
    }
    bool holds(const FcPattern* request)
    {
        const FcChar32 hash = FcPatternHash(request);
        std::lock_guard hold(lock_);
        for (const Kept& k : entries_)
            if (k.hash == hash && identical(k.request, request)) return true;
        return false;
    }
    // Takes ownership of both patterns.
    void keep(FcPattern* request, const Generation& generation, FcPattern* answer, FcResult result, FcChar32 next = 0)
    {
        std::lock_guard hold(lock_);
        entries_.push_back({request, FcPatternHash(request), generation, answer, result, next});
        count_.store(int(entries_.size()), std::memory_order_release);
    }
    int count() const { return count_.load(std::memory_order_acquire); }
    void drop()
    {
        std::lock_guard hold(lock_);
        for (Kept& k : entries_) destroy(k);
        entries_.clear();
        count_.store(0, std::memory_order_release);
    }
    static void destroy(Kept& k)
    {
        FcPatternDestroy(k.request);
        if (k.answer) FcPatternDestroy(k.answer);
    }

private:
    std::mutex lock_;
    std::vector<Kept> entries_;
    std::atomic<int> count_{0};
};

// Never destroyed: whatever is left in them at exit stays reachable, and nothing is handed back
// to fontconfig after Qt's font database has let go of its configuration.
Table& matches = *new Table;
Table& substitutions = *new Table;
std::atomic<int> takenCount{0};

// A font engine substitutes its request, adds fontconfig's defaults and asks for the match, in
// that order and on one thread. A substitution taken from the table is noted here for the
// match that follows it: that request then holds the kept answer's values and bindings plus
// the defaults, as the kept match request does, so the bindings need no comparing again (a
// walk of every value, the long list of fallback families included).
struct Substituted {
    const FcPattern* pattern = nullptr;
    FcChar32 next = 0;
};
thread_local Substituted lastSubstituted;
std::atomic<int> substitutedCount{0};

// The request a font engine makes for the face in `file`, before the configuration's rules:
// the family, the face's file and index, and the pixel size.
FcPattern* engineRequest(const QByteArray& family, const FcChar8* file, int index, double pixelSize)
{
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddString(p, FC_FILE, file);
    FcPatternAddInteger(p, FC_INDEX, index);
    FcPatternAddDouble(p, FC_PIXEL_SIZE, pixelSize);
    return p;
}

// The installed faces by the file each is in, in the order fontconfig's match goes through them
// (the configuration's faces, then the application's), for one generation at a time.
class FacesByFile {
public:
    // A set (to be destroyed by the caller) of the faces in the one file `request` names, if it
    // names exactly one; none if it names none, several, or a file of no installed face.
    FcFontSet* facesFor(FcConfig* config, const FcPattern* request)
    {
        FcChar8* file = nullptr;
        FcChar8* second = nullptr;
        if (FcPatternGetString(request, FC_FILE, 0, &file) != FcResultMatch || FcPatternGetString(request, FC_FILE, 1, &second) != FcResultNoId)
            return nullptr;
        const Generation now = generationOf(config);
        std::vector<FcPattern*> faces;
        {
            std::lock_guard hold(lock_);
            if (now.config != config_ || now.system != system_) index(now);
            if (const auto it = faces_.find(reinterpret_cast<const char*>(file)); it != faces_.end()) faces = it->second;
        }
        // The application's few faces are looked through as they are now: they may be cleared.
        for (int i = 0; now.application && i < now.application->nfont; ++i) {
            FcChar8* own = nullptr;
            if (FcPatternGetString(now.application->fonts[i], FC_FILE, 0, &own) == FcResultMatch && FcStrCmp(own, file) == 0)
                faces.push_back(now.application->fonts[i]);
        }
        if (faces.empty()) return nullptr;
        FcFontSet* set = FcFontSetCreate();
        for (FcPattern* face : faces) {
            FcPatternReference(face);
            if (!FcFontSetAdd(set, face)) {
                FcPatternDestroy(face);
                FcFontSetDestroy(set);
                return nullptr;
            }
        }
        return set;
    }

private:
    // The configuration's faces come from its caches; each one indexed is held, which holds its
    // cache, so that an index outlived by its configuration never points at a face gone.
    void index(const Generation& now)
    {
        for (auto& [file, faces] : faces_)
            for (FcPattern* face : faces) FcPatternDestroy(face);
        faces_.clear();
        config_ = now.config;
        system_ = now.system;
        for (int i = 0; now.system && i < now.system->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(now.system->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternReference(now.system->fonts[i]);
            faces_[reinterpret_cast<const char*>(file)].push_back(now.system->fonts[i]);
        }
    }

    std::mutex lock_;
    FcConfig* config_ = nullptr;
    FcFontSet* system_ = nullptr;
    std::unordered_map<std::string, std::vector<FcPattern*>> faces_;
};

FacesByFile& facesByFile = *new FacesByFile;
std::atomic<int> narrowedCount{0};

// A request that names a face's file (as every font engine's does) is answered by matching it
// against the faces in that file alone. The match weighs the file first of all: a face in the
// very file named beats every face elsewhere, whatever else differs, and the faces of one file
// are weighed against each other in the same order either way. So the answer, the face and
// the binding of each value, is the one the match over every installed face gives, for a small
// part of its cost (a few faces against several hundred).
FcPattern* matchInFile(FcConfig* config, FcPattern* p, FcResult* result)
{
    FcConfig* held = FcConfigReference(config);
    if (!held) return nullptr;
    FcPattern* answer = nullptr;
    if (FcFontSet* faces = facesByFile.facesFor(held, p)) {
        FcResult r = FcResultNoMatch;
        answer = FcFontSetMatch(held, &faces, 1, p, &r);
        FcFontSetDestroy(faces);
        if (answer) {
            if (result) *result = r;
            narrowedCount.fetch_add(1, std::memory_order_relaxed);
        }
    }
    FcConfigDestroy(held);
    return answer;
}

// fontconfig's answer to a request that is not kept: among the faces of its file where it names
// one, else from the match over every face.
FcPattern* matchNow(FcConfig* config, FcPattern* p, FcResult* result)
{
    if (FcPattern* answer = p ? matchInFile(config, p, result) : nullptr) return answer;
    const MatchFn next = fontconfigMatch();
    if (!next) {
        if (result) *result = FcResultNoMatch;
        return nullptr;
    }
    return next(config, p, result);
}

}  // namespace

extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result)
{
    const Substituted substituted = std::exchange(lastSubstituted, Substituted{});
    Kept kept;
    bool found = false;
    if (p && substituted.pattern == p && substituted.next != 0) {
        const FcChar32 hash = FcPatternHash(p);
        found = hash == substituted.next && matches.takeSameBindings(config, p, hash, kept);
    }
    if (p && (found || matches.take(config, p, kept))) {
        FcPatternDestroy(kept.request);
        if (result) *result = kept.result;
        takenCount.fetch_add(1, std::memory_order_relaxed);
        return kept.answer;
    }
    return matchNow(config, p, result);
}

extern "C" FcBool FcConfigSubstitute(FcConfig* config, FcPattern* p, FcMatchKind kind)
{
    Kept kept;
    if (p && kind == FcMatchPattern && substitutions.take(config, p, kept)) {
        assign(p, kept.answer);
        // Every value goes back with its own binding (an answer bound "same" is never kept), so
        // only a value could come out otherwise. Should one, the request is put back as it came
        // and the configuration asked after all.
        const bool done = FcPatternEqual(p, kept.answer);
        if (!done) assign(p, kept.request);
        Table::destroy(kept);
        if (done) {
            lastSubstituted = {p, kept.next};
            substitutedCount.fetch_add(1, std::memory_order_relaxed);
            return FcTrue;
        }
    }
    lastSubstituted = {};
    const SubstituteFn next = fontconfigSubstitute();
    return next ? next(config, p, kind) : FcFalse;
}

namespace {

// Keeps the configuration's substitution for `request` (a font engine's, before the rules) and
// the match for the substituted request. Takes ownership of `request`.
void keep(FcPattern* request)
{
    const SubstituteFn substitute = fontconfigSubstitute();
    const Generation generation = generationOf(nullptr);
    FcPattern* substituted = FcPatternDuplicate(request);
    substitute(nullptr, substituted, FcMatchPattern);
    FcPattern* answer = rewritable(substituted) && !substitutions.holds(request) ? FcPatternDuplicate(substituted) : nullptr;
    FcDefaultSubstitute(substituted);
    if (answer) substitutions.keep(FcPatternDuplicate(request), generation, answer, FcResultMatch, FcPatternHash(substituted));
    FcPatternDestroy(request);
    if (matches.holds(substituted)) {
        FcPatternDestroy(substituted);
        return;
    }
    FcResult result = FcResultNoMatch;
    FcPattern* matched = matchNow(nullptr, substituted, &result);
    matches.keep(substituted, generation, matched, result);
}

}  // namespace

namespace FontMatches {

int keepAhead(const QString& family, std::span<const Face> faces)
{
    if (!fontconfigMatch() || !fontconfigSubstitute() || family.isEmpty()) return kept();
    const QByteArray name = family.toUtf8();
    // The family's upright faces of normal width, as the font list has them.
    FcPattern* query = FcPatternCreate();
    FcPatternAddString(query, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(query, FC_SLANT, FC_SLANT_ROMAN);
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_WIDTH, FC_SCALABLE, nullptr);
    FcFontSet* listed = FcFontList(nullptr, query, fields);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(query);
    if (!listed) return kept();

    for (const Face& face : faces) {
        // Only a face of exactly the weight asked for: which one the font list picks otherwise
        // is its own choice, and a guess here would only make a match nobody asks for.
        const FcPattern* chosen = nullptr;
        for (int i = 0; i < listed->nfont; ++i) {
            const FcPattern* f = listed->fonts[i];
            double weight = 0;
            int width = FC_WIDTH_NORMAL;
            FcBool scalable = FcFalse;
            FcChar8* first = nullptr;
            if (FcPatternGetDouble(f, FC_WEIGHT, 0, &weight) != FcResultMatch) continue;
            FcPatternGetInteger(f, FC_WIDTH, 0, &width);
            FcPatternGetBool(f, FC_SCALABLE, 0, &scalable);
            // The family's primary name: a face listed under it only as a second name belongs
            // to another family of the font list.
            if (FcPatternGetString(f, FC_FAMILY, 0, &first) != FcResultMatch || name != reinterpret_cast<const char*>(first)) continue;
            if (!scalable || width != FC_WIDTH_NORMAL || std::lround(FcWeightToOpenTypeDouble(weight)) != face.weight) continue;
            if (chosen) {  // two faces of the one weight: the font list's choice, not ours
                chosen = nullptr;
                break;
            }
            chosen = f;
        }
        FcChar8* file = nullptr;
        int index = 0;
        if (!chosen || FcPatternGetString(chosen, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(chosen, FC_INDEX, 0, &index);

        keep(engineRequest(name, file, index, face.pixelSize));
    }
    FcFontSetDestroy(listed);
    return kept();
}

int keepAheadForData(const QString& family, double pixelSize)
{
    if (!fontconfigMatch() || !fontconfigSubstitute() || family.isEmpty()) return kept();
    // A face made from its data has no file: its engine asks by the face's family name and size.
    const QByteArray name = family.toUtf8();
    FcPattern* request = FcPatternCreate();
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddDouble(request, FC_PIXEL_SIZE, pixelSize);
    keep(request);
    return kept();
}

int kept() { return matches.count(); }

int taken() { return takenCount.load(std::memory_order_relaxed); }

int substituted() { return substitutedCount.load(std::memory_order_relaxed); }

int narrowed() { return narrowedCount.load(std::memory_order_relaxed); }

void drop()
{
    matches.drop();
    substitutions.drop();
}

}  // namespace FontMatches
