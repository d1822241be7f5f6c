// A stand-in module that offers only GetVersion.
extern "C" __attribute__((visibility("default"))) const char* GetVersion()
{
    return "fake";
}
