// quendal-includecheck: checks the includes of the project's headers in a source tree against the
// house's rules (see IncludeCheck.h).
//
//   quendal-includecheck ROOT COMPONENTS
//
// COMPONENTS is the list of component libraries and their public headers that the
// build writes. Prints each violation as FILE:LINE: reason and exits 1 when there
// is any, 2 when it cannot run.

#include "tools/includecheck/IncludeCheck.h"

#include <exception>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: quendal-includecheck ROOT COMPONENTS\n";
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        const auto components = includecheck::readComponents(argv[2]);
        const auto includes = includecheck::readIncludes(root);
        const auto violations = includecheck::check(root, includes, components);
        for (const auto &v : violations)
            std::cout << v.file << ':' << v.line << ": " << v.text << '\n';
        std::cout << includes.size() << " includes checked, " << violations.size() << " violations\n";
        return violations.empty() ? 0 : 1;
    } catch (const std::exception &e) {
        std::cerr << "quendal-includecheck: " << e.what() << '\n';
        return 2;
    }
}
