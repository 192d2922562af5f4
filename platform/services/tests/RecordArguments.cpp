// Stands in for the desktop's opener in tests: appends its arguments, one line each, to the
// file named by KELVANE_TEST_RECORD, and exits with KELVANE_TEST_EXIT (default 0).
#include <cstdio>
#include <cstdlib>

int main(int _argc, char** _argv)
{
    const char* path = std::getenv("KELVANE_TEST_RECORD");
    if (path == nullptr)
        return 2;
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr)
        return 2;
    for (int i = 1; i < _argc; ++i)
        std::fprintf(file, "%s\n", _argv[i]);
    std::fclose(file);
    const char* code = std::getenv("KELVANE_TEST_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}
