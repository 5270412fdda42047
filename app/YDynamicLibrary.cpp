/*
 * Owns one platform library handle and borrows the module object that answers its services. Load
 * fills the handle, SetServiceEntry then attaches the module, and CallService needs both. Release
 * drops both, so a holder can be loaded again.
 */
#include "app/YDynamicLibrary.h"

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "platform/YPlatformLibrary.h"

YDynamicLibrary::~YDynamicLibrary()
{
    Release();
}

void YDynamicLibrary::Load(const YString& path)
{
    // The old library goes first, so a failed load leaves the holder empty rather than on its
    // former library.
    Release();
    std::string error;
    void* handle = YPlatformLoadLibrary(YToSystemText(path), error);
    if (!handle) {
        YString message =
            YFormatter(YTranslate("Dynamic link library \"{0}\" could not be loaded."))
                .Arg(path)
                .GetText();
        if (!error.empty())
            message.Append(" ").Append(YFromSystemText(error));
        throw YException(message);
    }
    // Reached only with a valid handle; the service entry stays null until SetServiceEntry is
    // called.
    m_handle = handle;
    m_name = path;
}

void YDynamicLibrary::Release() noexcept
{
    if (m_handle) {
        // The service entry lives in the library: forget it before the code goes.
        m_serviceEntry = nullptr;
        YPlatformFreeLibrary(m_handle);
        m_handle = nullptr;
    }
    m_name.Clear();
}

void YDynamicLibrary::CheckLoaded() const
{
    if (!m_handle)
        throw YException(YTranslate("Dynamic link library has not been loaded."));
}

void* YDynamicLibrary::GetFunction(const YString& name) const
{
    CheckLoaded();
    return YPlatformGetSymbol(m_handle, YToSystemText(name).c_str());
}

int32_t YDynamicLibrary::CallService(const char* name, YServiceArgs& args) const
{
    CheckLoaded();
    // A loaded library can still lack an entry, so this is checked apart from the handle.
    if (!m_serviceEntry)
        throw YException(YTranslate("The library does not support Korvanta service access."));
    return m_serviceEntry->CallService(name, args);
}

void YDynamicLibrary::SetServiceEntry(YModule* entry)
{
    CheckLoaded();
    m_serviceEntry = entry;
}
