#pragma once
// Test helper: the update server of the tests (tests/support/yhttp_fixture.py) serving an index
// and packages, with faults per route, and the small file and JSON helpers it needs.
#include "tests/support/YPythonHTTPServer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

inline void YWriteTestFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string YJsonText(const std::string& text)
{
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += char(c);
        }
    }
    return quoted + "\"";
}

// The update server (tests/support/yhttp_fixture.py) serving an index and packages, with faults
// per route; the configuration is rewritten whenever a test changes it.
class YUpdateFixtureServer {
public:
    // With a certificate and its key the server speaks TLS (see YTestCertificates.h); with a
    // client authority too it requires a client certificate that authority signed, and
    // maximumVersion "1.2" keeps it to TLS 1.2.
    explicit YUpdateFixtureServer(const std::string& folder, const std::string& certificate = "",
                                  const std::string& key = "",
                                  const std::string& clientAuthority = "",
                                  const std::string& maximumVersion = "")
        : m_folder(folder + "/"), m_config(m_folder + "config.json"), m_certificate(certificate),
          m_key(key), m_clientAuthority(clientAuthority), m_maximumVersion(maximumVersion)
    {
        std::filesystem::create_directories(m_folder);
        Save();
        m_server = std::make_unique<PythonHTTPServer>(PythonHTTPServer::Fixture(
            Y_TEST_SOURCE_DIR "/tests/support/yhttp_fixture.py", m_config));
    }

    const std::string& Error() const { return m_server->Error(); }
    uint16_t Port() const { return m_server->Port(); }
    std::string Address(const std::string& path = "") const
    {
        return "127.0.0.1:" + std::to_string(Port()) + path;
    }

    void SetIndex(const std::string& xml) { YWriteTestFile(m_folder + "index.xml", xml); }
    // Plain files below folder, served by their paths.
    void SetFolder(const std::string& folder)
    {
        m_files = folder;
        Save();
    }
    // The package file served for a title.
    void SetUpdate(const std::string& title, const std::string& file)
    {
        m_updates[title] = file;
        Save();
    }
    // A fault of a route ("getindex", "getupdate:title"), as a JSON object.
    void SetFault(const std::string& route, const std::string& fault)
    {
        m_faults[route] = fault;
        Save();
    }
    void ClearFault(const std::string& route)
    {
        m_faults.erase(route);
        Save();
    }
    void ClearFaults()
    {
        m_faults.clear();
        Save();
    }

    // Every request line so far, in arrival order.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_folder + "requests.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void ClearRequests() const { std::filesystem::remove(m_folder + "requests.log"); }
    // Every request's head (and a form's body) as it came over the wire, one line each, with CR
    // and LF written as \r and \n.
    std::vector<std::string> WireRequests() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_folder + "wire.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The titles of the package downloads so far.
    std::vector<std::string> Downloads() const
    {
        std::vector<std::string> titles;
        const std::string marker = "updatename=";
        for (const std::string& line : Requests()) {
            const size_t at = line.find(marker);
            if (at != std::string::npos)
                titles.push_back(line.substr(at + marker.size(), line.find(' ', at) - at - marker.size()));
        }
        return titles;
    }
    // Waits (20 s at most) until the title has been requested.
    bool WaitForDownload(const std::string& title) const
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            for (const std::string& seen : Downloads())
                if (seen == title)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

private:
    void Save()
    {
        std::ostringstream json;
        json << "{\"log\": " << YJsonText(m_folder + "requests.log")
             << ", \"wire_log\": " << YJsonText(m_folder + "wire.log")
             << ", \"index\": " << YJsonText(m_folder + "index.xml");
        if (!m_files.empty())
            json << ", \"folder\": " << YJsonText(m_files);
        if (!m_certificate.empty()) {
            json << ", \"tls\": {\"certificate\": " << YJsonText(m_certificate)
                 << ", \"key\": " << YJsonText(m_key)
                 << ", \"client_authority\": " << YJsonText(m_clientAuthority)
                 << ", \"maximum_version\": " << YJsonText(m_maximumVersion) << "}";
        }
        json << ", \"updates\": {";
        const char* separator = "";
        for (const auto& [title, file] : m_updates) {
            json << separator << YJsonText(title) << ": " << YJsonText(file);
            separator = ", ";
        }
        json << "}, \"faults\": {";
        separator = "";
        for (const auto& [route, fault] : m_faults) {
            json << separator << YJsonText(route) << ": " << fault;
            separator = ", ";
        }
        json << "}}";
        YWriteTestFile(m_config + ".partial", json.str());
        std::filesystem::rename(m_config + ".partial", m_config);
    }

    std::string m_folder;
    std::string m_config;
    std::string m_files;
    std::string m_certificate;
    std::string m_key;
    std::string m_clientAuthority;
    std::string m_maximumVersion;
    std::map<std::string, std::string> m_updates;
    std::map<std::string, std::string> m_faults;
    std::unique_ptr<PythonHTTPServer> m_server;
};
