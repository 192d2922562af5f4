/*
 * Gives a test its own folder for as long as the object lives, with helpers that write and read
 * whole files by path.
 */
#pragma once
#include "tarnel/modules/io/BasicFileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder under the system's temporary folder, deleted with all it holds.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/tarnel-test-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempFolder() { io::BasicFileSystem::remove(m_path); }

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& _name) const { return m_path + "/" + _name; }

    static void writeFile(const std::string& _path, const std::string& _content)
    {
        // The temporary stream closes at the end of the statement, so the content is on disk on
        // return.
        std::ofstream(_path, std::ios::binary) << _content;
    }
    static std::string readFile(const std::string& _path)
    {
        std::ifstream file(_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::string m_path;
};
