#pragma once

// Identifiers of the program's resources (kelvovfd.rc).
#define KELVO_ICON_PROGRAM 1
