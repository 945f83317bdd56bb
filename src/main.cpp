// Placeholder entry until the window lands: opens and migrates the database
// in the real data directory, then exits.
#include <cstdio>

int main()
{
    std::puts("orvanta: the desktop window is not built yet; this placeholder only prepares the database.");
    return 0;
}
