#pragma once
// Test helper of the web downloader's whole-program runs: an index and its files' parts published
// on the tests' server below "/<mirror>/Quill/", and the program without a payload beside a
// "setup.dat" holding a definition that names the mirror.
#include "io/hash/YMD5Stream.h"
#include "tests/e2e/YWholeProgramFixture.h"

#include <string>
#include <vector>

namespace e2e {

// The downloader's progress window, as the log notes it.
inline constexpr const char* kDownloaderWindow = "window (Quill downloader)";

inline std::string DownloadMD5(const std::string& bytes)
{
    return Utf8(YGetMD5Hex(bytes.data(), int(bytes.size())));
}

// A file of an index: its name in the download folder, its "ID" in the part names, its parts.
struct DownloadFile {
    std::string name;
    std::string id;
    std::vector<std::string> parts;
    bool wrongDigest = false;

    std::string Contents() const
    {
        std::string all;
        for (const std::string& part : parts)
            all += part;
        return all;
    }
    // The route of its part number index on the mirror.
    std::string PartRoute(const std::string& mirror, size_t index) const
    {
        return "/" + mirror + "/Quill/" + id + "." + char('a' + index) + ".zip";
    }
};

class YDownloaderTest : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        m_box.MakeDirectory("www");
        m_server.SetFolder(Path("www"));
    }

    // The index and the parts of files on the tests' server, below "/mirror/Quill/".
    void Publish(const std::string& mirror, const std::vector<DownloadFile>& files,
                 const std::vector<std::string>& folders = {}) const
    {
        int64_t size = 0;
        std::string index;
        for (const std::string& folder : folders)
            index += "<Directory>" + folder + "</Directory>";
        for (const DownloadFile& file : files) {
            size += int64_t(file.Contents().size());
            const std::string md5 =
                file.wrongDigest ? DownloadMD5("other") : DownloadMD5(file.Contents());
            index += "<File ID=\"" + file.id + "\" md5=\"" + md5 + "\">" + file.name;
            for (size_t i = 0; i < file.parts.size(); ++i) {
                const std::string part(1, char('a' + i));
                index += "<Part md5=\"" + DownloadMD5(file.parts[i]) + "\">" + part + "</Part>";
                m_box.WriteFile("www" + file.PartRoute(mirror, i), file.parts[i]);
            }
            index += "</File>";
        }
        m_box.WriteFile("www/" + mirror + "/Quill/INDEX.ZIP",
                        "<download Size=\"" + std::to_string(size) + "\">" + index + "</download>");
    }
    std::string Mirror(const std::string& mirror) const
    {
        return "http://" + m_server.Address("/" + mirror);
    }
    static std::string Definition(const std::string& mirror)
    {
        return "<downloader ID=\"Quill\"><Mirror>" + mirror + "</Mirror></downloader>";
    }

    // The program without a payload as "media/quill.exe" beside a "setup.dat" holding definition;
    // it downloads into "media/quill".
    void Media(const std::string& definition) const
    {
        std::error_code ignored;
        fs::remove_all(Path("media"), ignored);
        m_box.MakeDirectory("media");
        fs::copy_file(Executable(), Path("media/quill.exe"));
        m_box.WriteFile("media/setup.dat", definition);
    }
};

} // namespace e2e
