// A library module whose initialisation offers no module object.
extern "C" __attribute__((visibility("default"))) void* YLibraryDLLInitialize(void* params)
{
    (void)params;
    return nullptr;
}
