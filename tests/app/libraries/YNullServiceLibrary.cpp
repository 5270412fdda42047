// A library module whose initialisation offers no module object.
class YModule;
struct YLibraryInitParams;

extern "C" __attribute__((visibility("default"))) YModule*
YLibraryDLLInitialize(YLibraryInitParams* params)
{
    (void)params;
    return nullptr;
}
