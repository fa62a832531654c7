/*
 * Hands the arguments on; the result becomes the process's exit status.
 */
#include "app/Commands.h"

int main(int argc, char** argv) { return app::run_command_line(argc, argv); }
