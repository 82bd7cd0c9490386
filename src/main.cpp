#include "lib.h"

// Hands the process straight to run, whose result becomes the exit status.
int main() { return quorvel::run(); }
