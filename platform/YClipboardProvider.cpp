/*
 * Holds two independent pieces of process-wide state, each behind its own mutex: the installed
 * clipboard provider and the table of registered format names. Callers receive a shared pointer,
 * so a provider they are using outlives its removal.
 */
#include "platform/YClipboardProvider.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_providerLock;
std::shared_ptr<YClipboardProvider> g_provider;

struct FormatNames {
    std::mutex lock;
    std::map<std::string, uint32_t> numbers;
    std::vector<std::string> names;  // index: number - Y_CLIPBOARD_FIRST_REGISTERED
};

FormatNames& Formats()
{
    static FormatNames formats;
    return formats;
}

} // namespace

std::shared_ptr<YClipboardProvider> YGetClipboardProvider()
{
    std::lock_guard lock(g_providerLock);
    return g_provider;
}

void YSetClipboardProvider(std::shared_ptr<YClipboardProvider> provider)
{
    std::lock_guard lock(g_providerLock);
    g_provider = std::move(provider);
}

void YRemoveClipboardProvider(const YClipboardProvider* provider)
{
    // Declared before the lock and therefore destroyed after it is released, so a provider's
    // destructor does not run while the mutex is held.
    std::shared_ptr<YClipboardProvider> removed;
    std::lock_guard lock(g_providerLock);
    if (g_provider.get() == provider)
        removed = std::move(g_provider);
}

uint32_t YPlatformRegisterClipboardFormat(const std::string& name)
{
    if (name.empty())
        return 0;
    FormatNames& formats = Formats();
    std::lock_guard lock(formats.lock);
    auto found = formats.numbers.find(name);
    if (found != formats.numbers.end())
        return found->second;
    // Numbers follow the order of registration, 0xC000, then 0xC001, up to 16384 names. Names are
    // never removed, so a number stays a valid index.
    uint32_t number = Y_CLIPBOARD_FIRST_REGISTERED + uint32_t(formats.names.size());
    if (number > Y_CLIPBOARD_LAST_REGISTERED)
        return 0;
    formats.names.push_back(name);
    formats.numbers.emplace(name, number);
    return number;
}

std::string YPlatformClipboardFormatName(uint32_t format)
{
    FormatNames& formats = Formats();
    std::lock_guard lock(formats.lock);
    // The lower bound is tested first because the unsigned subtraction would wrap for smaller
    // numbers.
    if (format < Y_CLIPBOARD_FIRST_REGISTERED || format - Y_CLIPBOARD_FIRST_REGISTERED >= formats.names.size())
        return {};
    return formats.names[format - Y_CLIPBOARD_FIRST_REGISTERED];
}
