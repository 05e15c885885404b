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

// The order of the rooms by their top folder: a room may include its own level's
// folder and the ones below it. Folders not listed (tests, bench, tools) stand outside.
std::optional<int> levelOf(const std::string &top)
{
    static const std::map<std::string, int> levels = {
        {"platform", 0}, {"formats", 1},   {"core", 2},  {"editor", 2},    {"spreadsheet", 2},
        {"archive", 2},  {"admin", 3},     {"lists", 3}, {"documents", 3}, {"exchange", 3},
        {"app", 4},
    };
    const auto it = levels.find(top);
    return it == levels.end() ? std::nullopt : std::optional<int>(it->second);
}

std::string topFolder(const std::string &path) { return path.substr(0, path.find('/')); }

std::string roomOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool startsWith(const std::string &text, const std::string &prefix) { return text.rfind(prefix, 0) == 0; }

bool isUnder(const std::string &path, const std::string &place)
{
    return path == place || startsWith(path, place + "/");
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
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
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
            if (std::regex_search(text, m, includeLine))
                includes.push_back({relative, lineNo, m[1].str()});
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
    for (const Include &inc : includes) {
        if (isGenerated(inc.target))
            continue;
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
        if (levelOf(topFolder(inc.file)) && levelOf(topFolder(inc.target)) && from != to)
            arrows.emplace(std::make_pair(from, to), &inc);
    }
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
