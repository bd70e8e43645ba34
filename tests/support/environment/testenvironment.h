#pragma once

// Set-up shared by every test program (testenvironment.cpp is linked into each of them).

namespace TestEnvironment {

// For a test that checks a debug message of the code under test: keeps the debug output of
// that logging category ("default" for plain qDebug()) on, whatever the environment
// (QT_LOGGING_RULES, a logging configuration file, the program's own rules) switches off.
// Every other category still follows the rules.
void keepDebugOutput(const char* category = "default");

} // namespace TestEnvironment
