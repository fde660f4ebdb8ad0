#pragma once

// The program keeps settings and running totals in process-wide variables (decimals, print font,
// VAT and instalment slots, stock accumulators, handheld counts). A test that changes one would
// leave it changed for every later test of the same program; each test starts instead from the
// values the program had before the first test ran.
class ProcessGlobals {
  public:
    // Takes the values as they are now; called once before any test runs.
    static void capture();
    // Puts back the captured values.
    static void restore();
    // Captures them and has them restored before every test.
    static void install();
};
