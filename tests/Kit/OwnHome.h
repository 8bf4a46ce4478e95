#pragma once
// Every test program runs in a home of its own, made before main while no
// thread runs yet: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME inside it,
// XDG_RUNTIME_DIR and TMPDIR beside it, all in one temporary folder removed
// when the program ends. A test program it starts keeps that environment as
// it finds it and shares the folder. A test never sets the environment
// itself: QtTest's watchdog thread reads it meanwhile; a test that needs
// another environment gives it to a child process. A test that needs an
// empty home empties this one.

#include <string>

namespace tv::testkit {

// HOME as the programs see it, without a trailing '/'.
std::string OwnHome();
// Removes everything in the home and the runtime folder, and makes the home's
// configuration and data folders again. The temporary folder is left alone.
void EmptyOwnHome();

} // namespace tv::testkit
