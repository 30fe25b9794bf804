// The program's standard streams and command line as the operating system hands them over.
#pragma once

#include <string>
#include <vector>

namespace pixmill {

// Call first thing in main. POSIX: a descriptor 0, 1 or 2 the caller closed is taken by
// one that can be neither read nor written (each open takes the lowest free number), so no
// file of the run becomes standard output by accident and the output layer finds standard
// output closed. Windows: standard output and error are put in binary mode (the same bytes
// as elsewhere, no CR added) and the console shows UTF-8.
void PrepareStandardStreams();

// Whether standard error is a terminal (a console on Windows).
bool StandardErrorIsTerminal();

// The command line as UTF-8 strings: argv as it is on POSIX systems, the wide command line
// converted on Windows (where argv is in the code page and loses other characters).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace pixmill
