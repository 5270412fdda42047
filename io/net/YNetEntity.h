#pragma once
// YNetEntity: one network endpoint (host name, IPv4 address, port) and how it is looked up;
// YNameResolver: the host-name lookups behind it, which tests replace to control what resolves.
#include "core/YString.h"

#include <cstdint>

class YNameResolver {
public:
    virtual ~YNameResolver() = default;
    // The machine's own host name; false when there is none.
    virtual bool GetLocalHostName(YString& name) = 0;
    // The official name and first IPv4 address (network order) of a host name; false when the
    // name does not resolve.
    virtual bool ResolveName(const YString& name, YString& official, uint32_t& address) = 0;
    // The name registered for an address; false when there is none.
    virtual bool ResolveAddress(uint32_t address, YString& name) = 0;
};

// The installed resolver: the system's unless another was installed.
YNameResolver& YGetNameResolver();
// Installs resolver (the caller keeps it alive); nullptr restores the system's. Not while another
// thread resolves.
void YSetNameResolver(YNameResolver* resolver);

class YNetEntity {
public:
    // Fills the record from the lookup of name; a name that does not resolve throws
    // "Could not resolve network name \"{0}\"." (code 512).
    void ResolveName(const YString& name);
    // Stores the address and looks its name up; the name stays empty when there is none. Never
    // throws.
    void ResolveAddress(uint32_t ipv4);
    // Resolved, with the official name and the first address of a lookup.
    void SetFromHostEntry(const YString& official, uint32_t ipv4);
    // The machine's own name, then ResolveName of it; no name throws
    // "Could not resolve host network name." (code 512).
    void ResolveLocalHost();

    int32_t resolved = 0;  // 1 once a lookup filled the record
    YString hostName;
    uint32_t address = 0;  // IPv4, network byte order
    uint16_t port = 0;     // host order
};

// The dotted address in text (made 8-bit); returns true when the text is NOT such an address.
bool YParseIPv4(const YString& text, uint32_t& address);
// "a.b.c.d" of an address in network order, first octet first.
YString YIPv4ToText(uint32_t address);
YString YPortToText(uint16_t port);
