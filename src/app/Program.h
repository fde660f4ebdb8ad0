#pragma once

// The program entry: application title, start-up forms in order, message loop.
int runProgram(int argc, char **argv);
