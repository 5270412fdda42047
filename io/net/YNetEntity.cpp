/*
 * Looks up host names and addresses and turns IPv4 addresses into text and back. YNetEntity asks
 * whichever resolver is installed and stores the result in its own fields. By default that is
 * SystemResolver, which converts between YString and the platform's narrow strings.
 * ResolveLocalHost builds on ResolveName, which ends in SetFromHostEntry. The installed resolver
 * is the one piece of state shared between entities.
 */
#include "io/net/YNetEntity.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "platform/YPlatformSocket.h"

#include <atomic>
#include <string>

namespace {

std::string ToUTF8(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// Names from the system are 8-bit texts, each byte widened.
YString FromSystem(const std::string& text)
{
    return YString::FromBytes(text.data(), int(text.size()));
}

// Each method writes the name it hands back only after the platform call succeeded, so a failed
// lookup leaves the caller's string as it was.
class SystemResolver final : public YNameResolver {
public:
    bool GetLocalHostName(YString& name) override
    {
        std::string text;
        if (!YPlatformGetHostName(text))
            return false;
        name = FromSystem(text);
        return true;
    }
    bool ResolveName(const YString& name, YString& official, uint32_t& address) override
    {
        std::string canonical;
        if (!YPlatformResolveHost(ToUTF8(name), canonical, address))
            return false;
        official = FromSystem(canonical);
        return true;
    }
    bool ResolveAddress(uint32_t address, YString& name) override
    {
        std::string text;
        if (!YPlatformReverseLookup(address, text))
            return false;
        name = FromSystem(text);
        return true;
    }
};

SystemResolver g_systemResolver;
std::atomic<YNameResolver*> g_resolver{&g_systemResolver};

} // namespace

YNameResolver& YGetNameResolver()
{
    return *g_resolver.load(std::memory_order_acquire);
}

void YSetNameResolver(YNameResolver* resolver)
{
    // Null is replaced here, so the stored pointer is never null and YGetNameResolver can
    // dereference it unchecked. The release store pairs with the acquire load: a thread that sees
    // the new pointer also sees the finished object behind it.
    g_resolver.store(resolver ? resolver : &g_systemResolver, std::memory_order_release);
}

void YNetEntity::ResolveName(const YString& name)
{
    YString official;
    uint32_t found = 0;
    // The lookup goes into locals, so a name that fails to resolve throws before the record
    // changes.
    if (!YGetNameResolver().ResolveName(name, official, found)) {
        throw YException(
            YFormatter(YTranslate("Could not resolve network name \"{0}\".")).Arg(name).GetText(),
            Y_ERROR_SOCKET);
    }
    SetFromHostEntry(official, found);
}

void YNetEntity::ResolveAddress(uint32_t ipv4)
{
    address = ipv4;
    // Set before the lookup and kept when it finds no name: the address alone makes the record
    // usable.
    resolved = 1;
    YString name;
    if (!YGetNameResolver().ResolveAddress(ipv4, name))
        name.Clear();
    hostName = name;
}

void YNetEntity::SetFromHostEntry(const YString& official, uint32_t ipv4)
{
    resolved = 1;
    hostName = official;
    address = ipv4;
}

void YNetEntity::ResolveLocalHost()
{
    YString name;
    if (!YGetNameResolver().GetLocalHostName(name))
        throw YException(YTranslate("Could not resolve host network name."), Y_ERROR_SOCKET);
    // Stored first, so the machine's name stays when ResolveName throws; on success the official
    // name replaces it.
    hostName = name;
    ResolveName(name);
}

bool YParseIPv4(const YString& text, uint32_t& address)
{
    YSharedByteBuffer bytes = text.ToCharBuffer(false);
    std::string narrow(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
    return !YPlatformParseIPv4(narrow, address);
}

YString YIPv4ToText(uint32_t address)
{
    // Network order: the first octet is the lowest-addressed byte.
    const auto* octets = reinterpret_cast<const unsigned char*>(&address);
    return YFormatter("{0}.{1}.{2}.{3}")
        .Arg(unsigned(octets[0]))
        .Arg(unsigned(octets[1]))
        .Arg(unsigned(octets[2]))
        .Arg(unsigned(octets[3]))
        .GetText();
}

YString YPortToText(uint16_t port)
{
    return YString::FromInt(port);
}
