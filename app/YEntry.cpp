#include "app/YEntry.h"

#include "app/YSetupApplication.h"
#include "app/YSetupUserInterface.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "platform/YPlatformProcess.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Only the entry function's thread creates, reads and destroys it.
YModule* g_application = nullptr;

constexpr const char* kFatalText = "Fatal exception occured. Please contact the developer.";

// The argument's UTF-8 characters when it is valid UTF-8 (shortest forms, no surrogates, nothing
// above U+10FFFF); otherwise every byte becomes the character of its value.
YString ArgumentText(const char* argument)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(argument);
    const size_t size = std::strlen(argument);
    static constexpr uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    std::u16string units;
    units.reserve(size);
    for (size_t i = 0; i < size;) {
        const unsigned lead = bytes[i];
        uint32_t c;
        size_t length;
        if (lead < 0x80) {
            c = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            c = lead & 0x1F;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            c = lead & 0x0F;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            c = lead & 0x07;
            length = 4;
        } else {
            return YString::FromBytes(argument, int(size));
        }
        if (length > size - i)
            return YString::FromBytes(argument, int(size));
        for (size_t k = 1; k < length; ++k) {
            const unsigned next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return YString::FromBytes(argument, int(size));
            c = c << 6 | (next & 0x3F);
        }
        if (c < kShortest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return YString::FromBytes(argument, int(size));
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(char16_t(0xD800 + (c >> 10)));
            units.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(char16_t(c));
        }
        i += length;
    }
    return YString::FromUnits(units.data(), int(units.size()));
}

// The executable's full path, the one argument of a run without any.
YString ExecutablePath(int argc, char** argv)
{
    const std::string path = YPlatformExecutablePath();
    if (!path.empty())
        return YFromSystemText(path);
    return argc > 0 && argv[0] ? ArgumentText(argv[0]) : YString();
}

void FillArguments(YModule& application, int argc, char** argv)
{
    YStringList& arguments = application.GetArguments();
    if (argc <= 1) {
        arguments.Add(ExecutablePath(argc, argv));
        return;
    }
    for (int i = 1; i < argc; ++i)
        arguments.Add(ArgumentText(argv[i]));
}

// The running executable's file, held open for the run unless it was held already.
class ExecutableHold {
public:
    ExecutableHold() : m_took(YPlatformHoldExecutable()) {}
    ~ExecutableHold()
    {
        if (m_took)
            YPlatformReleaseExecutable();
    }
    ExecutableHold(const ExecutableHold&) = delete;
    ExecutableHold& operator=(const ExecutableHold&) = delete;

private:
    bool m_took;
};

} // namespace

void YCreateModuleInstance()
{
    YCatchAll("YCreateModuleInstance", [] {
        // One application object per process.
        if (!g_application)
            g_application = new YSetupApplication();
    });
}

void YDestroyModuleInstance()
{
    YModule* application = g_application;
    if (!application)
        return;
    if (YCatchAll("YCreateModuleInstance", [application] { delete application; }))
        g_application = nullptr;
}

YModule* YGetModuleInstance() noexcept
{
    return g_application;
}

void YShowMessageBox(const YString& text) noexcept
{
    try {
        const std::string line = YToSystemText(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        YWindowsHost* host = YFindWindowsHost();
        if (host && host->GetWindows())
            YGetSetupDialogs().ShowError(text, nullptr, YString());
    } catch (...) {
        // The last boundary: the text went to standard error if anywhere.
    }
}

void YShowFatalErrorBox() noexcept
{
    YShowMessageBox(kFatalText);
}

int YEntryMain(int argc, char** argv)
{
    try {
        // First of all: an uninstaller started twice may find its file deleted by the other soon.
        const ExecutableHold hold;
        YCreateModuleInstance();
        YModule* application = g_application;
        if (!application)
            return -1;
        int result;
        try {
            FillArguments(*application, argc, argv);
            application->Initialize();
            result = application->Run();
        } catch (const YException& e) {
            YShowMessageBox(e.message);
            result = -1;
        }
        YDestroyModuleInstance();
        return result;
    } catch (...) {
        YShowFatalErrorBox();
        return -1;
    }
}
