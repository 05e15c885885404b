#pragma once
// Reads the includes of the project's own headers in a source tree, quoted or in
// angle brackets, and reports those that break the house's rules: every project
// include names its path from the repository root; arrows point down (app, then
// the subsystems, then core and the components, then the formats, then the
// platform), and inside core/ from output to shell to common; no subsystem
// includes another and no two rooms include each other; a component library is
// used from outside only through its public headers. An include is read in its
// normal form, and one spelled with a "." or ".." segment is refused: such a
// spelling would let the compiler reach a header the rules never saw.

#include <filesystem>
#include <string>
#include <vector>

namespace includecheck {

// A component library: its folder, the headers it offers (paths from the root)
// and the places outside it that may use its inner headers (its own tests, the
// benchmarks that measure its internals): folders or single files.
struct Component {
    std::string name;
    std::string folder;
    std::vector<std::string> publicHeaders;
    std::vector<std::string> insideUsers;
};

// Reads the components from the file the build writes, one line each:
//   component NAME FOLDER
//   public HEADER...
//   inside PATH...
// "public" and "inside" lines belong to the component above them. Throws
// std::runtime_error naming the line when the file cannot be read or parsed.
std::vector<Component> readComponents(const std::filesystem::path &file);

struct Include {
    std::string file;   // the including file, from the root
    int line = 0;
    std::string target; // as written between the quotes or the angle brackets
};

struct Violation {
    std::string file;
    int line = 0;
    std::string text;
};

// Every include of a project header in the C++ sources below root: the quoted
// ones, and those in angle brackets whose first folder is one of the project's.
// Hidden folders and build trees are skipped.
std::vector<Include> readIncludes(const std::filesystem::path &root);

// The violations of the includes, in the order of the files and lines. Files
// below tests/ may name the test support headers by their bare names; tests/,
// bench/ and tools/ stand outside the order of the rooms but use components
// through their faces like everyone else.
std::vector<Violation> check(const std::filesystem::path &root, const std::vector<Include> &includes,
                             const std::vector<Component> &components);

} // namespace includecheck
