#include "tools/includecheck/IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace includecheck {

namespace {

// The house: its floors, lowest first, and the rooms inside core/. A folder may
// include its own floor's folder and the floors below it, never one above or one
// beside it; a room of core/ may include itself and the rooms below it. Folders
// not listed (tests, bench, tools) stand outside and may include any floor.
struct Floor {
    int level;
    std::vector<std::string> folders;
};
const std::vector<Floor> kFloors = {
    {0, {"platform"}},
    {1, {"formats"}},
    {2, {"core", "editor", "spreadsheet", "archive"}},
    {3, {"admin", "lists", "documents", "exchange"}},
    {4, {"app"}},
};
// core/'s rooms, lowest first: common includes neither shell nor output; output
// may include shell, not the reverse.
const std::vector<std::string> kCoreRooms = {"core/common", "core/shell", "core/output"};
// The folders beside the floors whose headers are the project's own too.
const std::vector<std::string> kOutsideFolders = {"tests", "bench", "tools"};

std::optional<int> levelOf(const std::string &top)
{
    for (const Floor &floor : kFloors)
        if (std::find(floor.folders.begin(), floor.folders.end(), top) != floor.folders.end())
            return floor.level;
    return std::nullopt;
}

bool isProjectFolder(const std::string &top)
{
    return levelOf(top) || std::find(kOutsideFolders.begin(), kOutsideFolders.end(), top) != kOutsideFolders.end();
}

bool startsWith(const std::string &text, const std::string &prefix) { return text.rfind(prefix, 0) == 0; }

std::string topFolder(const std::string &path) { return path.substr(0, path.find('/')); }

// The path with "." and "dir/.." folded away, as the compiler resolves it.
std::string normalForm(const std::string &path)
{
    std::string normal = fs::path(path).lexically_normal().generic_string();
    return normal == "." ? std::string() : normal;
}

bool hasDotSegment(const std::string &path)
{
    std::istringstream segments(path);
    for (std::string segment; std::getline(segments, segment, '/');)
        if (segment == "." || segment == "..")
            return true;
    return false;
}

// An include spelled with leading ".." still names a project header when what follows does.
std::string withoutLeadingParents(std::string path)
{
    while (startsWith(path, "../"))
        path.erase(0, 3);
    return path;
}

std::string roomOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool isUnder(const std::string &path, const std::string &place)
{
    return path == place || startsWith(path, place + "/");
}

// The place of a file's room among core/'s rooms; none outside them.
std::optional<size_t> coreRoomOf(const std::string &path)
{
    for (size_t i = 0; i < kCoreRooms.size(); ++i)
        if (isUnder(path, kCoreRooms[i]))
            return i;
    return std::nullopt;
}

bool isSource(const fs::path &p)
{
    static const std::set<std::string> extensions = {".h", ".hpp", ".cpp", ".cc", ".cxx"};
    return extensions.count(p.extension().string()) > 0;
}

// Qt's generated moc files are named without a folder on purpose.
bool isGenerated(const std::string &target)
{
    return startsWith(fs::path(target).filename().string(), "moc_") || fs::path(target).extension() == ".moc";
}

bool resolves(const fs::path &root, const Include &inc)
{
    if (fs::is_regular_file(root / inc.target))
        return true;
    return startsWith(inc.file, "tests/") && inc.target.find('/') == std::string::npos &&
           fs::is_regular_file(root / "tests" / "support" / inc.target);
}

const Component *componentOwning(const std::string &path, const std::vector<Component> &components)
{
    for (const Component &c : components)
        if (isUnder(path, c.folder))
            return &c;
    return nullptr;
}

std::optional<std::string> faceViolation(const Include &inc, const std::vector<Component> &components)
{
    const Component *owner = componentOwning(inc.target, components);
    if (!owner || isUnder(inc.file, owner->folder))
        return std::nullopt;
    for (const std::string &user : owner->insideUsers)
        if (isUnder(inc.file, user))
            return std::nullopt;
    if (std::find(owner->publicHeaders.begin(), owner->publicHeaders.end(), inc.target) != owner->publicHeaders.end())
        return std::nullopt;
    std::string faces;
    for (const std::string &h : owner->publicHeaders)
        faces += (faces.empty() ? "" : ", ") + h;
    return inc.target + " is an inner header of " + owner->name + "; use its public headers (" + faces + ")";
}

std::optional<std::string> orderViolation(const Include &inc)
{
    const std::string from = topFolder(inc.file);
    const std::string to = topFolder(inc.target);
    const auto fromLevel = levelOf(from);
    const auto toLevel = levelOf(to);
    if (!fromLevel || !toLevel || from == to)
        return std::nullopt;
    if (*toLevel > *fromLevel)
        return inc.target + " lies in " + to + "/, a room above " + from + "/";
    if (*toLevel == *fromLevel)
        return inc.target + " lies in " + to + "/, beside " + from + "/: rooms of one level do not include each other";
    return std::nullopt;
}

std::optional<std::string> coreRoomViolation(const Include &inc)
{
    const auto from = coreRoomOf(inc.file);
    const auto to = coreRoomOf(inc.target);
    if (!from || !to || *to <= *from)
        return std::nullopt;
    return inc.target + " lies in " + kCoreRooms[*to] + "/, a room above " + kCoreRooms[*from] + "/";
}

} // namespace

std::vector<Component> readComponents(const fs::path &file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::vector<Component> components;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        std::istringstream words(text);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        const auto fail = [&](const std::string &why) {
            throw std::runtime_error(file.string() + ":" + std::to_string(lineNo) + ": " + why);
        };
        if (keyword == "component") {
            Component c;
            if (!(words >> c.name >> c.folder))
                fail("a component needs a name and a folder");
            components.push_back(c);
            continue;
        }
        if (keyword != "public" && keyword != "inside")
            fail("unknown keyword " + keyword);
        if (components.empty())
            fail(keyword + " before any component");
        auto &list = keyword == "public" ? components.back().publicHeaders : components.back().insideUsers;
        for (std::string word; words >> word;)
            list.push_back(word);
    }
    return components;
}

std::vector<Include> readIncludes(const fs::path &root)
{
    static const std::regex includeLine(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
    std::vector<Include> includes;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path &p = it->path();
        if (it->is_directory()) {
            const std::string name = p.filename().string();
            if (name.empty() || name[0] == '.' || name == "build" || fs::exists(p / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSource(p))
            files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &p : files) {
        std::ifstream in(p);
        const std::string relative = fs::relative(p, root).generic_string();
        std::string text;
        int lineNo = 0;
        std::smatch m;
        while (std::getline(in, text)) {
            ++lineNo;
            if (!std::regex_search(text, m, includeLine))
                continue;
            if (m[1].matched)
                includes.push_back({relative, lineNo, m[1].str()});
            else if (isProjectFolder(topFolder(withoutLeadingParents(normalForm(m[2].str())))))
                // The angle form of a project header is held to the same rules;
                // the system's and the libraries' headers are not ours to check.
                includes.push_back({relative, lineNo, m[2].str()});
        }
    }
    return includes;
}

std::vector<Violation> check(const fs::path &root, const std::vector<Include> &includes,
                             const std::vector<Component> &components)
{
    std::vector<Violation> violations;
    // The first include that makes each arrow between two rooms of the order.
    std::map<std::pair<std::string, std::string>, const Include *> arrows;
    // Includes that go up among core/'s rooms, with the two rooms.
    std::vector<std::pair<Violation, std::pair<std::string, std::string>>> upRooms;
    // The rules read each include in its normal form, so that no spelling reaches around them.
    std::vector<Include> normal;
    normal.reserve(includes.size());
    for (const Include &written : includes) {
        if (isGenerated(written.target))
            continue;
        Include inc = written;
        inc.target = normalForm(written.target);
        if (hasDotSegment(written.target)) {
            violations.push_back({inc.file, inc.line,
                                  written.target + " has a \".\" or \"..\" segment; name the header from the "
                                                   "repository root" +
                                      (startsWith(inc.target, "../") || inc.target == ".." ? std::string()
                                                                                          : " (" + inc.target + ")")});
            // A path that leaves the tree is no header of ours to rule on.
            if (inc.target.empty() || startsWith(inc.target, "../") || inc.target == "..")
                continue;
        }
        normal.push_back(inc);
    }
    for (const Include &inc : normal) {
        if (!resolves(root, inc)) {
            violations.push_back({inc.file, inc.line, inc.target + " does not resolve from the repository root"});
            continue;
        }
        if (const auto why = faceViolation(inc, components))
            violations.push_back({inc.file, inc.line, *why});
        if (const auto why = orderViolation(inc))
            violations.push_back({inc.file, inc.line, *why});
        const std::string from = roomOf(inc.file);
        const std::string to = roomOf(inc.target);
        if (const auto why = coreRoomViolation(inc))
            upRooms.push_back({{inc.file, inc.line, *why}, {from, to}});
        if (levelOf(topFolder(inc.file)) && levelOf(topFolder(inc.target)) && from != to)
            arrows.emplace(std::make_pair(from, to), &inc);
    }
    // Two rooms that include each other are said once, below, naming both places.
    for (const auto &[violation, pair] : upRooms)
        if (arrows.find({pair.second, pair.first}) == arrows.end())
            violations.push_back(violation);
    for (const auto &[pair, inc] : arrows) {
        const auto back = arrows.find({pair.second, pair.first});
        if (back == arrows.end() || pair.first > pair.second)
            continue;
        violations.push_back({inc->file, inc->line,
                              pair.first + "/ and " + pair.second + "/ include each other (also " +
                                  back->second->file + ":" + std::to_string(back->second->line) + ")"});
    }
    std::stable_sort(violations.begin(), violations.end(), [](const Violation &a, const Violation &b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return violations;
}

} // namespace includecheck
