/*
 * Turns the command line into options and hands them to Run, whose result becomes the exit code; a
 * help request exits with 0, a parse error with 2.
 */
#include <cstdlib>
#include <iostream>

#include "app/Runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = furrow::ParseArgs(args, &error);
    if (!options) {
        if (error.empty()) {  // --help
            std::cout << furrow::Usage();
            return 0;
        }
        std::cerr << "furrow: " << error << "\n";
        return 2;
    }
    // Headless runs need no sound card.
    if (options->headless) setenv("ALSOFT_DRIVERS", "null", 0);
    return furrow::Run(*options, argv[0]);
}
