/*
 * Hands the arguments to StartUp, whose result becomes the exit code.
 */
#include "app/start_up.h"

int main(int argc, char** argv) { return rovanta::StartUp(argc, argv); }
