// An encoder library that lacks every function but dc_init.

extern "C" __attribute__((visibility("default"))) int dc_init(short, int)
{
    return 1;
}
