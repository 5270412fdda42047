#pragma once
// The benchmark payload shared by the payload benchmarks: a large resource library generated from
// a mix of entry shapes (many small files and a few large ones, text and noise), the system's
// bzip2 decoding the same entries for comparison, and the process's peak memory.
#include "io/streams/YBZIPStream.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "tools/ypack/YPackWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ybench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPiece = 1 << 20;

inline YString Path(const fs::path& path)
{
    return YString::FromBytes(path.string().c_str());
}

// Contents made fast: 64-bit noise, or words picked by the same generator.
inline std::string Contents(size_t size, bool noise, uint64_t seed)
{
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::string bytes;
    bytes.reserve(size + 16);
    if (noise) {
        while (bytes.size() < size) {
            uint64_t value = next();
            bytes.append(reinterpret_cast<const char*>(&value), 8);
        }
    } else {
        static const char* const kWords[] = {"setup ", "file ", "component ", "directory ",
                                             "preset ", "install ", "folder ", "version\n"};
        while (bytes.size() < size) {
            uint64_t value = next();
            for (int i = 0; i < 8 && bytes.size() < size; ++i, value >>= 3)
                bytes.append(kWords[value & 7]);
        }
    }
    bytes.resize(size);
    return bytes;
}

struct Shape {
    size_t size;
    bool noise;
};

// scale 1 gives about 25 MiB of library; the mix stays the same at every scale.
inline std::vector<Shape> Shapes(int scale)
{
    std::mt19937 random{unsigned(scale)};
    std::vector<Shape> shapes;
    for (int i = 0; i < 300 * scale; ++i)
        shapes.push_back({1 + random() % (32 << 10), random() % 4 != 0});
    for (int i = 0; i < 5 * scale; ++i)
        shapes.push_back({size_t(2) << 20, i % 4 != 0});
    for (int i = 0; i < 4; ++i)
        shapes.push_back({size_t(scale) * (9 << 20) / 2, i != 3});
    return shapes;
}

struct Library {
    fs::path path;
    int64_t entriesEnd = 0;  // where the index starts
    int64_t unpacked = 0;
    int64_t size = 0;
    int entries = 0;
};

// The library of shapes in folder. Entries are compressed on every core at once, then written in
// index order; the index is one "files" element holding a "file" named "f<i>" for entry i.
inline Library Generate(const fs::path& folder, const std::vector<Shape>& shapes)
{
    std::vector<std::string> stored(shapes.size());
    std::vector<size_t> order(shapes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return shapes[a].size > shapes[b].size; });
    std::atomic<size_t> nextTask{0};
    auto work = [&] {
        for (size_t task; (task = nextTask++) < order.size();) {
            size_t i = order[task];
            std::string bytes = Contents(shapes[i].size, shapes[i].noise, i + 1);
            YMemoryStream out;
            YBZIPStream encoder(&out, 1, 100);
            encoder.Write(bytes.data(), int(bytes.size()));
            encoder.Terminate();
            encoder.Close();
            YSharedByteBuffer block = out.GetSharedBuffer();
            stored[i].assign(reinterpret_cast<const char*>(block.GetData()), size_t(out.GetSize()));
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();

    Library library;
    library.path = folder / "setup.dat";
    YXMLItem index;
    index.name = "install";
    index.SetAttribute("name", "Benchmark");
    YXMLItem* files = index.AddSubItem("files");
    YStdFileStream file(Path(library.path), Y_FILE_WRITE | Y_FILE_CREATE);
    for (size_t i = 0; i < shapes.size(); ++i) {
        YXMLItem* element = files->AddSubItem("file");
        element->SetAttribute("name", YString::Format("f%zu", i));
        element->SetAttribute("op", "create");
        element->SetInt64Attribute("filestart", library.entriesEnd);
        element->SetInt64Attribute("filesize", int64_t(shapes[i].size));
        file.Write(stored[i].data(), int(stored[i].size()));
        library.entriesEnd += int64_t(stored[i].size());
        library.unpacked += int64_t(shapes[i].size);
        std::string().swap(stored[i]);
    }
    YWriteLibraryIndex(file, index, kYPayloadFlags);
    file.Close();
    library.size = int64_t(fs::file_size(library.path));
    library.entries = int(shapes.size());
    return library;
}

// The peak resident size since the last reset, in bytes.
inline int64_t PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

inline void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The system's bzip2 over the same entries: they lie back to back as complete bzip2 streams, which
// it decodes in one run. They are fed through a pipe, so that it stops where the index starts.
inline bool RunBzip2(const Library& library, const fs::path& output)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    char name[] = "bzip2", decompress[] = "-d", toOutput[] = "-c";
    char* argv[] = {name, decompress, toOutput, nullptr};
    pid_t child;
    int spawned = posix_spawnp(&child, "bzip2", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    close(out);
    bool fed = spawned == 0;
    if (fed) {
        int in = open(library.path.c_str(), O_RDONLY);
        std::vector<char> piece(kPiece);
        for (int64_t at = 0; fed && at < library.entriesEnd;) {
            ssize_t n = pread(in, piece.data(), size_t(std::min<int64_t>(kPiece, library.entriesEnd - at)), at);
            fed = n > 0;
            for (ssize_t written = 0; fed && written < n;) {
                ssize_t w = write(pipeEnds[1], piece.data() + written, size_t(n - written));
                fed = w > 0;
                written += w;
            }
            at += n;
        }
        close(in);
    }
    close(pipeEnds[1]);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    return fed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

inline Library Generate(const fs::path& folder, int scale)
{
    return Generate(folder, Shapes(scale));
}

} // namespace ybench
