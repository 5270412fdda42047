#pragma once
// YWindowsModule: the module of a program with windows. It creates the GUI singleton through the
// registered YWindowsHost when asked, deletes it when it made it, and registers the three services
// through which a host and the libraries it loads share the window system.
#include "app/YModule.h"

class YWindowsModule : public YModule {
public:
    YWindowsModule() = default;
    // Deletes the GUI singleton when this module created it.
    ~YWindowsModule() override;

    // YModule's, then the host's GUI singleton, when there is one, goes to the library's
    // "YWindowsConfiguration" so that its windows run on the host's window system.
    void DLLLoaded(YDynamicLibrary& library) override;
    // YModule's, then the services "YWindowsConfiguration", "YWindowsCreateStyle" and
    // "YWindowsRegisterStyle", in this order.
    void Initialize() override;

    // A style for the name; null for none.
    virtual YObject* CreateStyle(const YString& name) { (void)name; return nullptr; }
    // Told whether an object came with the service "YWindowsRegisterStyle".
    virtual void RegisterStyle(bool withObject) { (void)withObject; }

    // Creates the GUI singleton with the style and the window system (null: the defaults) when
    // none exists, and remembers that this module made it. Failures pass on.
    void CreateWindows(YObject* style = nullptr, YObject* windowSystem = nullptr);
    // Deletes the GUI singleton this module made, through its virtual destructor, and clears the
    // process-wide pointer when it still names it. One handed in from elsewhere stays.
    void DestroyWindows() noexcept;
    bool HasCreatedWindows() const noexcept { return m_createdWindows != nullptr; }

    // The service handlers. "YWindowsConfiguration": the first slot's object becomes the
    // process-wide GUI singleton; 0. "YWindowsCreateStyle": CreateStyle with the first slot's
    // text; a style made is put into the second slot, owned by the record (a caller keeping it
    // takes it over), and the answer is 1, else 0 (a pointer does not fit the 32-bit answer).
    // "YWindowsRegisterStyle": RegisterStyle with whether the first slot holds an object; 0.
    static int32_t OnWindowsConfiguration(YModule& module, YServiceArgs& args);
    static int32_t OnWindowsCreateStyle(YModule& module, YServiceArgs& args);
    static int32_t OnWindowsRegisterStyle(YModule& module, YServiceArgs& args);

private:
    // The singleton this module created, or null: the created-windows flag with its object, so
    // that one replaced through "YWindowsConfiguration" is never deleted in its place.
    YObject* m_createdWindows = nullptr;
};
