// The desktop program's entry: everything happens in run().
#include "lib.hpp"

int main() { orvanta::run(); }
