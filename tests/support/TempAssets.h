/*
 * Gives a test its own empty folder under the system's temporary directory, with an Assets object
 * rooted there, and deletes the folder on destruction.
 */
#pragma once

// A throwaway assets folder for tests that load files.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/Assets.h"

namespace furrow::test {

class TempAssets {
public:
    TempAssets() {
        static std::atomic<int> counter{0};
        // The process id separates test processes running at once; the counter separates instances
        // within one.
        dir_ = std::filesystem::temp_directory_path() /
               ("furrow-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        assets_ = std::make_shared<Assets>(dir_);
    }
    ~TempAssets() {
        std::error_code ec;
        // A destructor must not throw, so a failed removal goes into ec and is ignored.
        std::filesystem::remove_all(dir_, ec);
    }
    void Write(const std::string& relative, const std::string& text) const {
        const auto p = dir_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    const std::filesystem::path& Dir() const { return dir_; }
    std::shared_ptr<Assets> Get() const { return assets_; }

private:
    std::filesystem::path dir_;
    std::shared_ptr<Assets> assets_;
};

}  // namespace furrow::test
