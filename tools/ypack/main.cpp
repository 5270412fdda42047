// ypack: builds payloads (large resource libraries) from a setup definition and a folder, writes
// their ".md5" files and appends them to a program as self-extracting installers.
#include "core/YException.h"
#include "core/YUTF8.h"
#include "tools/ypack/YPackWriter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The exit statuses are promised by the last line of kUsage, so a change here must be made there
// too.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage:\n"
    "  ypack build --definition FILE --source DIR --out FILE [--method bzip2|zlib]\n"
    "      Stores every payload entry of the setup definition FILE, found under DIR, and writes\n"
    "      the payload with the definition as its index. bzip2 (the default) packs tighter,\n"
    "      zlib installs faster; the sizes of both are printed at the end.\n"
    "  ypack md5 FILE\n"
    "      Writes FILE.md5: the MD5 of FILE as 32 upper-case digits and a line feed.\n"
    "  ypack sfx --stub PROGRAM --payload FILE --out FILE\n"
    "      Writes PROGRAM followed by the payload and its trailer: a self-extracting installer.\n"
    "      FILE must be a payload written by ypack build, or a web downloader's definition\n"
    "      (XML, plain or zlib-compressed).\n"
    "  ypack --help\n"
    "\n"
    "Exit status: 0 on success, 1 when the command failed, 2 for a wrong command line.\n";

// Thrown for a wrong command line. It does not derive from YException, so main can tell the two
// apart: this one ends with status 2 and a hint at --help, a YException with status 1.
struct UsageError {
    std::string message;
};

// Arguments are taken as UTF-8 on their way into the YString parameters of the YPack functions.
// Bytes goes the other way for error messages.
YString Text(const std::string& bytes)
{
    return YDecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
}

std::string Bytes(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// "--name value" or "--name=value" for each of the required names, each exactly once, and for
// each of the optional names at most once.
std::map<std::string, std::string> ParseOptions(const std::vector<std::string>& args,
                                                const std::vector<std::string>& names,
                                                const std::vector<std::string>& optional = {})
{
    std::map<std::string, std::string> options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        // rfind at position 0 is a prefix test, so only arguments starting with "--" are split.
        // The first '=' ends the name and later ones belong to the value: "--out=a=b" gives
        // "--out" and "a=b".
        if (size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        bool known = false;
        for (const std::string& allowed : names)
            known = known || name == "--" + allowed;
        for (const std::string& allowed : optional)
            known = known || name == "--" + allowed;
        if (!known)
            throw UsageError{"unknown argument '" + args[i] + "'"};
        // Without an inline value the next argument is consumed whatever it looks like, even if it
        // starts with "--". The increment keeps the loop from reading it again as a name.
        if (!inlineValue) {
            if (i + 1 >= args.size())
                throw UsageError{"'" + name + "' needs a value"};
            value = args[++i];
        }
        // Keys are stored without the dashes, so callers look up "out", not "--out". emplace
        // leaves an existing key alone and reports it, which is how a repeated option is noticed.
        if (!options.emplace(name.substr(2), value).second)
            throw UsageError{"'" + name + "' given twice"};
    }
    for (const std::string& allowed : names)
        if (!options.count(allowed))
            throw UsageError{"missing --" + allowed};
    return options;
}

// Returns 0 or throws; main turns the exceptions into exit statuses. The command line is checked
// before the YPack function is called, so a usage error writes no output.
int Run(const std::vector<std::string>& args)
{
    if (args.empty())
        throw UsageError{"no command given"};
    const std::string& command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "build") {
        auto options = ParseOptions(rest, {"definition", "source", "out"}, {"method"});
        YPackMethod method = YPackMethod::BZip2;
        // Without --method both tests fail and bzip2 stays. count comes first because operator[]
        // would insert an empty value for a missing key, which would then be refused as an unknown
        // method.
        if (options.count("method") && options["method"] == "zlib")
            method = YPackMethod::ZLib;
        else if (options.count("method") && options["method"] != "bzip2")
            throw UsageError{"unknown method '" + options["method"] + "' (bzip2 or zlib)"};
        const YPackSizes sizes = YPackBuild(Text(options["definition"]), Text(options["source"]),
                                            Text(options["out"]), method);
        // int64_t may be long or long long depending on the platform, so the casts are needed to
        // match %lld.
        std::printf("payload: %lld bytes (%s)\n"
                    "entries stored with bzip2: %lld bytes\n"
                    "entries stored with zlib: %lld bytes\n",
                    static_cast<long long>(sizes.payload),
                    method == YPackMethod::BZip2 ? "bzip2" : "zlib",
                    static_cast<long long>(sizes.bzip2Entries),
                    static_cast<long long>(sizes.zlibEntries));
    } else if (command == "md5") {
        // This command has no options, so its single argument goes straight through as the path.
        if (rest.size() != 1)
            throw UsageError{"md5 takes one file"};
        YPackWriteMD5(Text(rest[0]));
    } else if (command == "sfx") {
        auto options = ParseOptions(rest, {"stub", "payload", "out"});
        YPackWriteSfx(Text(options["stub"]), Text(options["payload"]), Text(options["out"]));
    } else {
        throw UsageError{"unknown command '" + command + "'"};
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is looked for in every position before any command runs, so "ypack build --help" prints
    // the usage and builds nothing.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    try {
        return Run(args);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "ypack: %s\nTry 'ypack --help'.\n", error.message.c_str());
        return kExitUsage;
    } catch (const YException& error) {
        std::fprintf(stderr, "ypack: %s\n", Bytes(error.message).c_str());
        return kExitFailure;
    }
}
