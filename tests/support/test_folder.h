// Test support: a folder of the test's own, made under the temporary
// folder when its guard is and removed with all it holds when the guard
// goes; and the start folder (g_start_dir) set to a folder until its guard
// goes, even after a failed assertion.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "host/paths.h"

class TestFolder {
public:
    // The folder is named prefix and six random characters ("zolm-roads-a1B2c3").
    explicit TestFolder(const std::string& prefix) {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(name.data()) != nullptr) path_ = name;
    }
    ~TestFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    // Empty when the folder could not be made.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class StartFolderGuard {
public:
    explicit StartFolderGuard(const std::filesystem::path& folder) : saved_(g_start_dir) {
        g_start_dir = folder.string();
    }
    ~StartFolderGuard() { g_start_dir = saved_; }
    StartFolderGuard(const StartFolderGuard&) = delete;
    StartFolderGuard& operator=(const StartFolderGuard&) = delete;

private:
    std::string saved_;
};
