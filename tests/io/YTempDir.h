/*
 * Ties a directory's life to an object, so the object must outlive every use of the paths it hands
 * out.
 */
#pragma once
// Test helper: a fresh directory under the system's temporary folder, removed with its contents.
#include <filesystem>
#include <random>
#include <string>

class YTempDir {
public:
    YTempDir()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path()
                 / ("ytest-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    // A copy's destructor would remove the directory while the other object still uses it.
    YTempDir(const YTempDir&) = delete;
    YTempDir& operator=(const YTempDir&) = delete;
    ~YTempDir()
    {
        // Passing an error_code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& Path() const { return m_path; }
    std::string Path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
