// A library module without service access: no "YLibraryDLLInitialize".
extern "C" __attribute__((visibility("default"))) int YTestPlainFunction()
{
    return 7;
}
