#pragma once
// Test helpers for payloads and resource libraries: failures as table values, byte strings in and
// out of streams, generated contents and runs of the system's own tools.
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStream.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestException.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Everything the stream yields from its position, read in pieces of piece bytes.
inline std::string ReadAll(YStream& stream, int piece = 65536)
{
    std::string bytes, buffer(size_t(piece), '\0');
    int got;
    while ((got = stream.Read(buffer.data(), piece)) > 0)
        bytes.append(buffer.data(), size_t(got));
    return bytes;
}

inline std::string ContentsOf(YMemoryStream& stream)
{
    YSharedByteBuffer block = stream.GetSharedBuffer();
    return std::string(reinterpret_cast<const char*>(block.GetData()), size_t(stream.GetSize()));
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// size bytes of word salad (compresses well) or of noise (does not).
inline std::string Generated(size_t size, bool random, unsigned seed = 1)
{
    std::mt19937 generator(seed);
    std::string bytes;
    bytes.reserve(size);
    static const char* const kWords[] = {"setup ", "file ", "component ", "folder ", "preset\n"};
    while (bytes.size() < size) {
        if (random)
            bytes.push_back(char(generator()));
        else
            bytes.append(kWords[generator() % 5]);
    }
    bytes.resize(size);
    return bytes;
}

struct ToolRun {
    int exitCode;
    std::string output;
};

// Runs a shell command with input on its standard input and collects its standard output; a
// missing tool shows as exit code 127.
inline ToolRun RunTool(const std::string& command, const std::string& input = "")
{
    std::filesystem::path in = std::filesystem::temp_directory_path()
                               / ("ytool-" + std::to_string(getpid()) + "-"
                                  + std::to_string(std::random_device()()));
    WriteFile(in, input);
    std::string line = command + " < '" + in.string() + "'";
    ToolRun run{-1, ""};
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.output.append(buffer, n);
        int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove(in);
    return run;
}

// A text's UTF-8 bytes, for comparisons and messages.
inline std::string Utf8Of(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// The message and code of a failure, "none" without one: one value for a table's expectation.
inline std::string Failure(const std::function<void()>& call)
{
    YException e = Thrown(call);
    if (e.code == -1)
        return "none";
    return Utf8Of(e.message) + " / " + std::to_string(e.code);
}
