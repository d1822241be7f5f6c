// A stand-in module that reports the version it was built with.
extern "C" __attribute__((visibility("default"))) const char* GetVersion()
{
    return FAKE_VERSION;
}
