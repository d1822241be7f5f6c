// The probe module of the sanitizer build: one export that fills the caller's buffer one byte too
// far.

extern "C" __attribute__((visibility("default"))) void FillPastTheEnd(char* buffer, int size)
{
    for (int i = 0; i <= size; ++i)
        buffer[i] = 'x';
}
